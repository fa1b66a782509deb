// The drawing surface and its primitives. Pixels are 0x00RRGGBB words; colours are 0xAARRGGBB, where alpha 0xFF stores,
// 0 draws nothing and anything between blends. Nothing here fails: every primitive clips. The caller does the locking.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/panic.h"
#include "gfx/damage.h"
#include "gfx/image.h"
#include "gfx/rect.h"

namespace gfx::glass {
struct GlassStyle;
}

namespace gfx::canvas {

// The alphas of a shadow around the corners and along the sides of a rounded rectangle, worked out once: around every
// rectangle with the same radius whose corners lie apart, the shadow is the same.
struct ShadowShape {
    int32_t radius = 0;
    int32_t size = 0;
    uint8_t strength = 0;
    int32_t side = 0;            // the width of a side, whose alphas each row holds from the outside in
    std::vector<uint8_t> top;    // the rows from the top of the shadow down to where the straight part begins
    std::vector<uint8_t> bottom; // the rows from where the straight part ends to the bottom of the shadow

    static ShadowShape make(int32_t radius, int32_t size, uint8_t strength);

    // Whether the tables hold for this rectangle.
    bool fits(const Rect& rect) const;

    // The alphas of the left side in row `y` of a rectangle `height` pixels high, counted from its top.
    std::span<const uint8_t> row(int32_t y, int32_t height) const;

    bool operator==(const ShadowShape&) const = default;
};

// Borrows its pixels, and is cheap to copy.
struct Canvas {
    Rect clip; // the only area that a primitive may touch; always inside `bounds()`
    uint32_t* pixels = nullptr;
    int32_t width = 0; // also the row stride
    int32_t height = 0;

    // A canvas over a whole buffer of width * height words.
    static Canvas over(std::span<uint32_t> pixels, int32_t width, int32_t height);
    static Canvas over(png::Image& image) { return over(image.pixels, image.width, image.height); }

    Rect bounds() const { return {0, 0, width, height}; }

    // The same pixels with the clip narrowed to an area.
    Canvas clipped(const Rect& area) const { return {clip.intersect(area), pixels, width, height}; }

    // The pixels of row y from x0 up to x1, regardless of the clip.
    std::span<uint32_t> span(int32_t y, int32_t x0, int32_t x1) const {
        base::ensure(y >= 0 && y < height && x0 >= 0 && x1 <= width && x0 <= x1,
                     "assertion failed: y >= 0 && y < self.height && x0 >= 0 && x1 <= self.width && x0 <= x1");
        return {pixels + int64_t{y} * width + x0, static_cast<size_t>(x1 - x0)};
    }

    void fill(const Rect& rect, uint32_t colour);
    void fill_rounded(const Rect& rect, int32_t radius, uint32_t colour);

    // Always opaque. The first row has the top colour; the last stops one step short of the bottom colour.
    void gradient_v(const Rect& rect, uint32_t top, uint32_t bottom);

    // Copies a part of the image, word for word, with its top left corner at (x, y).
    void blit(const png::Image& image, const Rect& source, int32_t x, int32_t y);

    // Copies the whole image but for its two bottom corners.
    void blit_round_bottom(const png::Image& image, int32_t x, int32_t y, int32_t radius);

    // Draws the whole image with four round corners at one opacity; the image's own alpha is ignored.
    void blit_masked(const png::Image& image, int32_t x, int32_t y, int32_t radius, uint8_t opacity);

    // Blends each 0xAARRGGBB pixel by its own alpha.
    void blend_image(std::span<const uint32_t> source, int32_t source_width, int32_t source_height, int32_t x,
                     int32_t y);
    void blend_image(const png::Image& image, int32_t x, int32_t y) {
        blend_image(image.pixels, image.width, image.height, x, y);
    }

    // Lays a layer whose alpha is how much of each pixel it covers, in 256ths, with 0xFF for all of it; this is how
    // glass keeps its outline when it is made as a layer. Unlike `blend_image`, the result is exactly what drawing
    // the layer's shapes straight onto the canvas gives.
    void cover_image(const png::Image& layer, int32_t x, int32_t y);

    // One glyph of the 8x16 console font, each of its pixels a square of `scale`.
    void glyph_scaled(int32_t x, int32_t y, uint8_t code, uint32_t colour, int32_t scale);

    // A soft shadow `size` pixels wide around a rounded rectangle, dropped by a third of that.
    void shadow(const Rect& rect, int32_t radius, int32_t size, uint8_t strength);
    // The same through a shape's tables; the picture is the same.
    void shadow(const Rect& rect, const ShadowShape& shape);

    // Frosted glass over a `glass::backdrop`, in which this canvas's pixel (0, 0) lies at the offset. In layer mode
    // the glass is not mixed into the canvas but stored with an alpha channel.
    void glass_impl(const Rect& rect, int32_t radius, const png::Image& backdrop, int32_t offset_x, int32_t offset_y,
                    const gfx::glass::GlassStyle& style, bool layer_mode = false);
    void glass(const Rect& rect, int32_t radius, const png::Image& backdrop, const gfx::glass::GlassStyle& style) {
        glass_impl(rect, radius, backdrop, 0, 0, style);
    }
};

// An image made to be drawn on. It starts black; a negative size gives no pixels.
struct Surface : png::Image {
    Surface() = default;
    Surface(int32_t width, int32_t height);

    Canvas canvas() { return Canvas::over(*this); }
};

} // namespace gfx::canvas
