// The 8x16 font of the text console: ASCII, the Turkish letters and 'é'. Its codes are single bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace drivers::font {

constexpr int32_t WIDTH = 8;
constexpr int32_t HEIGHT = 16;

// One byte for each row from the top; bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, HEIGHT>;

// The characters of the codes from FIRST_EXTENDED on.
constexpr uint8_t FIRST_EXTENDED = 128;
constexpr std::u32string_view EXTENDED_CHARACTERS = U"çÇşŞğĞıİöÖüÜé";

extern const std::array<Glyph, FIRST_EXTENDED> GLYPHS;
extern const std::array<Glyph, EXTENDED_CHARACTERS.size()> EXTENDED_GLYPHS;

// The code of a character, or that of '?' if the font lacks it.
constexpr uint8_t code_of(char32_t character) {
    if (character < FIRST_EXTENDED)
        return static_cast<uint8_t>(character);
    const size_t index = EXTENDED_CHARACTERS.find(character);
    return index == std::u32string_view::npos ? '?' : static_cast<uint8_t>(FIRST_EXTENDED + index);
}

// The glyph of a code, or that of '?' if there is no such code.
inline const Glyph& glyph(uint8_t code) {
    if (code < FIRST_EXTENDED)
        return GLYPHS[code];
    const size_t index = code - FIRST_EXTENDED;
    return index < EXTENDED_GLYPHS.size() ? EXTENDED_GLYPHS[index] : GLYPHS['?'];
}

// On a tall screen the glyphs are drawn at twice their size.
constexpr int32_t scale_for(int64_t screen_height) {
    return screen_height < 1300 ? 1 : 2;
}

constexpr bool is_lit(uint8_t row, int32_t column) {
    return (row & 0x80 >> column) != 0;
}

} // namespace drivers::font
