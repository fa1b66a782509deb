// probe track FILE: loads the file as the player does, its cover included, and plays it to the end. Writes the
// cover's size ("cover W H" or "no cover") and the number of 48 kHz frames that came out.
#include "apps/k-player/playing.h"
#include "base/format.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

probe::Outcome play_track(probe::Arguments arguments) {
    const auto file = TRY(probe::read_input(arguments[0]));
    auto data = TRY_OR(base::Buffer<>::create(file.size()), "out of memory");
    base::copy(data.span(), file);
    auto playing = TRY_OR(k_player::Playing::open(0, std::move(data)), "no Layer III audio");

    constexpr size_t CHUNK = 4096;
    size_t frames = 0;
    for (size_t got = CHUNK; got == CHUNK; frames += got)
        got = playing.produce(CHUNK, k_player::FULL_VOLUME).size();

    const auto& cover = playing.cover;
    const std::string cover_line = cover ? base::format("cover {} {}", cover->width, cover->height) : "no cover";
    support::write_stdout(base::as_bytes(base::format("{}\n{}\n", cover_line, frames)));
    return {};
}

const probe::Command COMMAND{"track", "FILE", 1, play_track};

} // namespace
