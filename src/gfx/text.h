// Proportional anti-aliased text. A font is a KFNT blob (see docs/graphics.md) that is read where it lies: nothing is
// parsed or allocated. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/canvas.h"

namespace gfx::text {

constexpr uint16_t u16_at(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

constexpr uint32_t u32_at(std::span<const uint8_t> bytes, size_t offset) {
    return u16_at(bytes, offset) | uint32_t{u16_at(bytes, offset + 2)} << 16;
}

struct Glyph {
    uint64_t offset;   // of the bitmap, from the start of the font's coverage area
    int32_t advance;   // in 1/64 pixel
    int32_t bearing_x; // from the pen to the bitmap's left column
    int32_t bearing_y; // from the baseline up to the bitmap's top row
    uint32_t width;
    uint32_t height;
};

struct Font {
    std::span<const uint8_t> data;
    uint64_t glyphs;
    int32_t size;
    int32_t ascent;
    int32_t descent;

    constexpr explicit Font(std::span<const uint8_t> blob)
        : data(blob), glyphs(u16_at(blob, 12)), size(u16_at(blob, 4)), ascent(u16_at(blob, 6)),
          descent(u16_at(blob, 8)) {}

    std::optional<Glyph> glyph(char32_t code_point) const;

    // One row of a glyph's bitmap, a byte for each pixel from 0 (empty) to 255 (full).
    std::span<const uint8_t> coverage(const Glyph& glyph, uint32_t row) const;

    int32_t line_height() const { return ascent + descent + size / 5; }

    // The width in pixels. A character that the font lacks counts as '?', or as nothing if it lacks that too.
    int32_t measure(std::string_view text) const;

    // Draws with the top of the line at y, and returns the x after the text.
    int32_t draw(canvas::Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour) const;

    // The text, or as much of it as fits in `max_width` with "…" after it.
    std::string clipped(std::string_view text, int32_t max_width) const;

    // Like `draw`, but a text wider than `max_width` is cut short and ends in "…".
    int32_t draw_clipped(canvas::Canvas& canvas, int32_t x, int32_t y, std::string_view text, int32_t max_width,
                         uint32_t colour) const;

    // Breaks the text at spaces into at most `max_lines` lines of at most `max_width` each. The last line keeps the
    // rest, and a word wider than `max_width` stands alone on its line: both are for `draw_clipped` to cut.
    std::vector<std::string_view> wrap(std::string_view text, int32_t max_width, size_t max_lines) const;
};

// ASCII, the Turkish alphabet and some punctuation and signs.
extern const Font UI13;
extern const Font UI15;
extern const Font UI17;
extern const Font UI20;
extern const Font UI15_BOLD;
extern const Font UI20_BOLD;
extern const Font HEAD_S;
extern const Font HEAD_L;

// The digits and ':'.
extern const Font CLOCK_S;
extern const Font CLOCK_L;

// The logo alone, as the letter 'K'.
extern const Font SPLASH;

} // namespace gfx::text
