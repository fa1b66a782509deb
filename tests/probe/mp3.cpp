// probe mp3 FILE: writes the samples of every frame, interleaved, as 16-bit little-endian numbers.
#include <memory>

#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "user/src/mp3/decoder.h"

namespace {

using namespace kovra;

probe::Outcome decode_mp3(probe::Arguments arguments) {
    const auto file = TRY(probe::read_input(arguments[0]));
    const mp3::FrameIndex index = TRY_OR(mp3::index_frames(file), "no frames");
    const auto decoder = std::make_unique<mp3::Decoder>();

    bool any_decoded = false;
    mp3::Pcm pcm;
    for (const mp3::Frame& frame : index.frames) {
        const auto [samples, channels] = decoder->decode_frame(file, frame, pcm);
        support::write_stdout({reinterpret_cast<const uint8_t*>(pcm.data()), samples * channels * sizeof(int16_t)});
        any_decoded |= samples > 0;
    }

    if (!any_decoded)
        return std::unexpected("no frame decodes");
    return {};
}

const probe::Command COMMAND{"mp3", "FILE", 1, decode_mp3};

} // namespace
