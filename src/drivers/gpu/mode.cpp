#include "drivers/gpu/mode.h"

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"

namespace drivers::gpu {

std::string Mode::to_string() const {
    return base::format("{}x{}", width, height);
}

std::optional<Mode> parse_mode(std::string_view text) {
    const auto [width, height] = TRY(base::split_once(text, "x"));
    return Mode{TRY(base::parse<uint32_t>(width)), TRY(base::parse<uint32_t>(height))};
}

std::vector<Mode> parse_modes(std::string_view list) {
    std::vector<Mode> modes;
    for (const std::string_view text : base::split(list, ",")) {
        if (const auto mode = parse_mode(text))
            modes.push_back(*mode);
    }
    return modes;
}

} // namespace drivers::gpu
