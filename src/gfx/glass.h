// Frosted glass: a blurred copy of the picture behind a surface, tinted, with a refracting edge and highlights.
// `Canvas::glass` paints it directly; `layer` makes an image of it to keep.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/canvas.h"

namespace gfx::glass {

struct GlassStyle {
    uint32_t tint = 0;      // mixed over the backdrop by its alpha
    int32_t refraction = 0; // how many pixels the backdrop is displaced at the very edge
    int32_t edge = 0;       // the width of the band in which it is displaced
    uint8_t rim = 0;        // strength of the light on the outline
    uint8_t sheen = 0;      // strength of the light that fades out over the top two fifths

    constexpr bool operator==(const GlassStyle&) const = default;
};

// A blurred and slightly over-saturated copy of the image, of the same size.
png::Image backdrop(const png::Image& source, int32_t radius);

// The glass for a rectangle of the backdrop as an image with alpha, for `Canvas::blend_image`.
png::Image layer(const canvas::Rect& rect, int32_t radius, const png::Image& backdrop, const GlassStyle& style);

// Replaces each pixel by the mean of those within `radius`, first along the rows and then along the columns.
void box_blur(std::span<uint32_t> pixels, int32_t width, int32_t height, int32_t radius);

} // namespace gfx::glass
