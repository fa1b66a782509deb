// The commands for sound.
#include "base/number.h"
#include "base/text.h"
#include "drivers/audio/audio.h"
#include "kernel/shell/commands.h"
#include "log/log.h"

namespace kernel::shell {

namespace audio = drivers::audio;

void cmd_volume(std::string_view percent) {
    if (const auto wanted = base::parse<uint32_t>(percent))
        audio::set_volume(*wanted);
    log::print("volume: {}%{}\n", audio::VOLUME.load(), audio::has_output() ? "" : " (no HD Audio; PC speaker only)");
}

void cmd_beep(std::string_view arguments) {
    constexpr uint32_t DEFAULT_HERTZ = 880;
    constexpr uint32_t DEFAULT_MS = 200;
    constexpr uint32_t LONGEST_MS = 5000;

    std::vector<std::string_view> words = base::words(arguments);
    words.resize(2);
    audio::beep(base::parse<uint32_t>(words[0]).value_or(DEFAULT_HERTZ),
                std::min(base::parse<uint32_t>(words[1]).value_or(DEFAULT_MS), LONGEST_MS));
}

} // namespace kernel::shell
