// A linear 32-bit framebuffer, and the one place where 0x00RRGGBB becomes the hardware's channel order. It is only
// ever written: reading video memory is slow. Whatever lies outside the screen is left out.
#pragma once

#include <cstdint>
#include <span>

namespace drivers::framebuffer {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    constexpr bool operator==(const Rgb&) const = default;
};

// A description, copied freely; it owns nothing.
struct Framebuffer {
    uint64_t base = 0; // virtual address of pixel (0, 0)
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t pitch = 0; // bytes from one row to the next
    uint8_t red_shift = 16;
    uint8_t green_shift = 8;
    uint8_t blue_shift = 0;

    // 0x00RRGGBB pixels with no gap between the rows.
    static constexpr Framebuffer packed(uint64_t base, uint64_t width, uint64_t height) {
        return {base, width, height, width * sizeof(uint32_t)};
    }

    // One opaque console cell, each pixel of the font a square of `scale`.
    void draw_glyph(uint64_t x, uint64_t y, uint8_t code, Rgb foreground, Rgb background, uint64_t scale) const;

    void fill_rect(uint64_t x, uint64_t y, uint64_t w, uint64_t h, Rgb colour) const;
    void write_row(uint64_t x, uint64_t y, std::span<const uint32_t> pixels) const;

private:
    uint32_t convert(Rgb colour) const;
    std::span<uint32_t> row(uint64_t x, uint64_t y, uint64_t count) const;
};

} // namespace drivers::framebuffer
