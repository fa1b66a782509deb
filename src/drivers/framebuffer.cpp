#include "drivers/framebuffer.h"

#include <algorithm>

#include "drivers/font.h"

namespace drivers::framebuffer {

uint32_t Framebuffer::convert(Rgb colour) const {
    return uint32_t{colour.red} << red_shift | uint32_t{colour.green} << green_shift |
           uint32_t{colour.blue} << blue_shift;
}

// As many of the pixels from (x, y) on as the screen has.
std::span<uint32_t> Framebuffer::row(uint64_t x, uint64_t y, uint64_t count) const {
    if (x >= width || y >= height)
        return {};
    return {reinterpret_cast<uint32_t*>(base + y * pitch) + x, std::min(count, width - x)};
}

void Framebuffer::draw_glyph(uint64_t x, uint64_t y, uint8_t code, Rgb foreground, Rgb background,
                             uint64_t scale) const {
    const uint32_t lit = convert(foreground);
    const uint32_t unlit = convert(background);

    for (const uint8_t bits : font::glyph(code)) {
        for (uint64_t repeat = 0; repeat < scale; ++repeat, ++y) {
            int32_t column = 0;
            uint64_t left_in_column = scale;
            for (uint32_t& target : row(x, y, font::WIDTH * scale)) {
                target = font::is_lit(bits, column) ? lit : unlit;
                if (--left_in_column == 0) {
                    ++column;
                    left_in_column = scale;
                }
            }
        }
    }
}

void Framebuffer::fill_rect(uint64_t x, uint64_t y, uint64_t w, uint64_t h, Rgb colour) const {
    const uint32_t word = convert(colour);
    for (uint64_t line = y; line < height && line - y < h; ++line)
        std::ranges::fill(row(x, line, w), word);
}

void Framebuffer::write_row(uint64_t x, uint64_t y, std::span<const uint32_t> pixels) const {
    const std::span<uint32_t> target = row(x, y, pixels.size());
    if (target.empty())
        return;

    if (red_shift == 16 && green_shift == 8 && blue_shift == 0) {
        __builtin_memcpy(target.data(), pixels.data(), target.size_bytes());
        return;
    }

    std::ranges::transform(pixels.first(target.size()), target.begin(), [&](uint32_t pixel) {
        return convert(
            {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
    });
}

} // namespace drivers::framebuffer
