// A screen mode, written "WxH".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drivers::gpu {

struct Mode {
    uint32_t width = 0;
    uint32_t height = 0;

    constexpr bool operator==(const Mode&) const = default;

    // Of a framebuffer in this mode.
    constexpr uint64_t bytes() const { return uint64_t{width} * height * sizeof(uint32_t); }

    std::string to_string() const;
};

std::optional<Mode> parse_mode(std::string_view text);

// The modes between the commas; whatever is not one is skipped.
std::vector<Mode> parse_modes(std::string_view list);

} // namespace drivers::gpu
