#include "gfx/canvas.h"

#include "base/math.h"
#include "drivers/font.h"
#include "gfx/fast.h"
#include "gfx/pixel.h"

namespace gfx::canvas {
namespace {

size_t pixel_count(int32_t width, int32_t height) {
    return Rect{0, 0, width, height}.area();
}

// How far a row is cut short at each end, `depth` rows into a corner: the smallest inset that lies within the circle.
int32_t corner_inset(int32_t radius, int32_t depth) {
    return radius - static_cast<int32_t>(base::isqrt(int64_t{radius} * radius - int64_t{depth} * depth));
}

int32_t bottom_inset(const Rect& shape, int32_t radius, int32_t y) {
    const int32_t depth = y - (shape.bottom() - radius);
    return depth < 0 ? 0 : corner_inset(radius, depth);
}

int32_t rounded_inset(const Rect& shape, int32_t radius, int32_t y) {
    const int32_t depth = shape.y + radius - 1 - y;
    return depth < 0 ? bottom_inset(shape, radius, y) : corner_inset(radius, depth);
}

// Calls `draw(y, x, run)` with the visible part of each row of a shape, `inset(y)` shorter at both ends.
void for_each_run(Canvas& canvas, const Rect& shape, auto inset, auto draw) {
    const Rect visible = shape.intersect(canvas.clip);
    if (visible.empty())
        return;

    for (int32_t y = visible.y; y < visible.bottom(); ++y) {
        const int32_t cut = inset(y);
        const int32_t left = std::max(shape.x + cut, visible.x);
        const int32_t right = cut == 0 ? visible.right() : std::min(shape.right() - cut, visible.right());
        if (left < right)
            draw(y, left, canvas.span(y, left, right));
    }
}

void for_each_run(Canvas& canvas, const Rect& shape, auto draw) {
    for_each_run(canvas, shape, [](int32_t) { return 0; }, draw);
}

// Source pixels laid on the canvas with their first at (x, y).
struct Placed {
    std::span<const uint32_t> pixels;
    int32_t stride;
    int32_t x;
    int32_t y;

    std::span<const uint32_t> over(int32_t row, int32_t column, size_t count) const {
        return pixels.subspan(int64_t{row - y} * stride + (column - x), count);
    }
};

} // namespace

Surface::Surface(int32_t width, int32_t height)
    : Image{base::Vector<uint32_t>(pixel_count(width, height)), width, height} {}

Canvas Canvas::over(std::span<uint32_t> pixels, int32_t width, int32_t height) {
    base::ensure(pixels.size() >= pixel_count(width, height), "canvas larger than its buffer");
    return {{0, 0, std::max(width, 0), std::max(height, 0)}, pixels.data(), width, height};
}

void Canvas::fill(const Rect& rect, uint32_t colour) {
    for_each_run(*this, rect, [&](int32_t, int32_t, std::span<uint32_t> run) { fast::blend_const(run, colour); });
}

void Canvas::fill_rounded(const Rect& rect, int32_t radius, uint32_t colour) {
    radius = rect.fit_radius(radius);
    for_each_run(
        *this, rect, [&](int32_t row) { return rounded_inset(rect, radius, row); },
        [&](int32_t, int32_t, std::span<uint32_t> run) { fast::blend_const(run, colour); });
}

void Canvas::gradient_v(const Rect& rect, uint32_t top, uint32_t bottom) {
    for_each_run(*this, rect, [&](int32_t row, int32_t, std::span<uint32_t> run) {
        fast::store(run, pixel::mix(top, bottom, int64_t{row - rect.y} * 256 / rect.h));
    });
}

void Canvas::blit(const png::Image& image, const Rect& source, int32_t x, int32_t y) {
    const Placed placed{image.pixels, image.width, x - source.x, y - source.y};
    for_each_run(*this, {x, y, source.w, source.h}, [&](int32_t row, int32_t column, std::span<uint32_t> run) {
        fast::copy(run, placed.over(row, column, run.size()));
    });
}

void Canvas::blit_round_bottom(const png::Image& image, int32_t x, int32_t y, int32_t radius) {
    const Rect shape{x, y, image.width, image.height};
    const Placed placed{image.pixels, image.width, x, y};
    radius = std::max(0, std::min({radius, shape.w / 2, shape.h}));
    for_each_run(
        *this, shape, [&](int32_t row) { return bottom_inset(shape, radius, row); },
        [&](int32_t row, int32_t column, std::span<uint32_t> run) {
            fast::copy(run, placed.over(row, column, run.size()));
        });
}

void Canvas::blit_masked(const png::Image& image, int32_t x, int32_t y, int32_t radius, uint8_t opacity) {
    const Rect shape{x, y, image.width, image.height};
    const Placed placed{image.pixels, image.width, x, y};
    radius = shape.fit_radius(radius);
    for_each_run(
        *this, shape, [&](int32_t row) { return rounded_inset(shape, radius, row); },
        [&](int32_t row, int32_t column, std::span<uint32_t> run) {
            fast::blend_opacity(run, placed.over(row, column, run.size()), opacity);
        });
}

void Canvas::blend_image(std::span<const uint32_t> source, int32_t source_width, int32_t source_height, int32_t x,
                         int32_t y) {
    const Placed placed{source, source_width, x, y};
    for_each_run(*this, {x, y, source_width, source_height}, [&](int32_t row, int32_t column, std::span<uint32_t> run) {
        uint32_t* target = run.data();
        for (const uint32_t colour : placed.over(row, column, run.size())) {
            *target = pixel::blend(*target, colour, pixel::alpha(colour));
            ++target;
        }
    });
}

void Canvas::cover_image(const png::Image& layer, int32_t x, int32_t y) {
    const Placed placed{layer.pixels, layer.width, x, y};
    for_each_run(*this, {x, y, layer.width, layer.height}, [&](int32_t row, int32_t column, std::span<uint32_t> run) {
        fast::cover(run, placed.over(row, column, run.size()));
    });
}

void Canvas::glyph_scaled(int32_t x, int32_t y, uint8_t code, uint32_t colour, int32_t scale) {
    namespace font = drivers::font;

    scale = std::max(scale, 1);
    const font::Glyph& glyph = font::glyph(code);
    const Rect box{x, y, font::WIDTH * scale, font::HEIGHT * scale};
    for_each_run(*this, box, [&](int32_t row, int32_t column, std::span<uint32_t> run) {
        const uint8_t bits = glyph[(row - y) / scale];
        if (bits == 0)
            return;

        for (uint32_t& target : run) {
            if (font::is_lit(bits, (column++ - x) / scale))
                target = pixel::blend(target, colour, pixel::alpha(colour));
        }
    });
}

} // namespace gfx::canvas
