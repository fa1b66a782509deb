// One picture with every kind of drawing in it. The kernel, the programs and the host compile the drawing library with
// different instruction sets, and must all come to the same checksum.
#pragma once

#include <array>

#include "base/crc32.h"
#include "gfx/glass.h"
#include "gfx/pixel.h"
#include "gfx/text.h"

namespace support {

// The CRC-32 of the pixels as red, green and blue bytes, which is how a screenshot has them.
inline uint32_t picture_checksum(std::span<const uint32_t> pixels) {
    std::vector<uint8_t> bytes(3 * pixels.size());
    uint8_t* next = bytes.data();
    for (const uint32_t pixel : pixels) {
        *next++ = gfx::pixel::red(pixel);
        *next++ = gfx::pixel::green(pixel);
        *next++ = gfx::pixel::blue(pixel);
    }
    return base::crc32(bytes);
}

inline uint32_t scene_checksum() {
    gfx::canvas::Surface surface{301, 203};
    gfx::canvas::Canvas canvas = surface.canvas();
    canvas.gradient_v(canvas.bounds(), 0xFF2050A0, 0xFFF09040);
    canvas.fill_rounded({-20, 30, 171, 120}, 40, 0xA020C070);
    gfx::text::HEAD_L.draw(canvas, 90, 70, "Işığa doğru", 0xE0FFFFFF);

    const gfx::png::Image backdrop = gfx::glass::backdrop(surface, 24);
    const gfx::glass::GlassStyle style{0x40FFFFFF, 9, 12, 150, 40};
    canvas = canvas.clipped({7, 5, 283, 190});
    canvas.shadow({60, 50, 161, 90}, 18, 28, 150);
    canvas.glass({60, 50, 161, 90}, 18, backdrop, style);
    canvas.blend_image(gfx::glass::layer({200, 150, 121, 61}, 25, backdrop, style), 200, 150);

    const gfx::png::Image thumbnail{backdrop.scaled(77, 51), 77, 51};
    canvas.blit_masked(backdrop, -220, 140, 30, 99);
    canvas.blit_round_bottom(thumbnail, 231, -9, 12);
    canvas.glyph_scaled(0, 0, 133, 0x80FFFF00, 3);
    gfx::text::UI13.draw_clipped(canvas, 70, 120, "Pijamalı hasta yağız şoföre", 140, 0xFF101010);
    return picture_checksum(surface.pixels);
}

} // namespace support
