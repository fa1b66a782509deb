// The commands for sound.
#include <array>

#include "base/number.h"
#include "base/text.h"
#include "drivers/audio/audio.h"
#include "kernel/shell/commands.h"
#include "log/log.h"

namespace kernel::shell {

namespace audio = drivers::audio;

void cmd_volume(std::string_view percent) {
    constexpr uint32_t FULL = 100;

    // A number beyond the scale is a mistake to show, not a wish for the loudest.
    const auto wanted = base::parse<uint32_t>(percent);
    if ((!wanted && !percent.empty()) || (wanted && *wanted > FULL))
        return print_usage("volume");
    if (wanted)
        audio::set_volume(*wanted);
    log::print("volume: {}%{}\n", audio::VOLUME.load(), audio::has_output() ? "" : " (no HD Audio; PC speaker only)");
}

void cmd_beep(std::string_view arguments) {
    constexpr uint32_t DEFAULT_HERTZ = 880;
    constexpr uint32_t DEFAULT_MS = 200;
    constexpr uint32_t LONGEST_MS = 5000;

    const std::vector<std::string_view> words = base::words(arguments);
    std::array<uint32_t, 2> wanted{DEFAULT_HERTZ, DEFAULT_MS};
    for (size_t index = 0; index < words.size(); ++index) {
        const auto number = base::parse<uint32_t>(words[index]);
        if (!number)
            return print_usage("beep");
        wanted[index] = *number;
    }
    audio::beep(wanted[0], std::min(wanted[1], LONGEST_MS));
}

} // namespace kernel::shell
