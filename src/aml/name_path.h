// ACPI names: four-byte segments, and paths made of them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aml::namespace_ {

// One name segment. Segments order as their four bytes do, first byte most significant.
class NameSeg {
public:
    static constexpr size_t SIZE = 4;

    // The first four bytes of `text`, padded with '_'.
    constexpr NameSeg(std::string_view text) {
        for (size_t i = 0; i < SIZE; ++i)
            code_ = code_ << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : '_');
    }
    constexpr NameSeg(const char (&text)[SIZE + 1]) : NameSeg(std::string_view{text, SIZE}) {}

    // "????" when the bytes are not UTF-8.
    std::string text() const;

    auto operator<=>(const NameSeg&) const = default;

private:
    uint32_t code_ = 0;
};

struct NamePath {
    std::vector<NameSeg> segments;
    size_t parents = 0;    // leading '^' characters
    bool absolute = false; // began with '\'

    // Parses text such as "\_SB.PCI0" or "^^_STA". Fails only on a segment longer than four bytes.
    static std::optional<NamePath> parse(std::string_view text);
};

} // namespace aml::namespace_

namespace aml {

using namespace_::NamePath;
using namespace_::NameSeg;

// A node of the namespace. It names the same node for the life of the system.
using NodeIndex = size_t;
constexpr NodeIndex ROOT = 0;

namespace interp {
std::string path_text(const NamePath& path);
}

} // namespace aml
