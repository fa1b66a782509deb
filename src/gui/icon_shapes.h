// The anti-aliased filler under every icon, and its basic shapes.
//
// A shape maps a point to its signed distance from the shape's edge, negative inside. Points, lengths and distances
// are in sixteenths of a pixel, so the painter needs no floating point and runs in the kernel as well as in programs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/math.h"
#include "gui/graphics.h"

namespace gui::icons {

constexpr int64_t SUBPIXELS = 16;
constexpr int64_t HALF_PIXEL = SUBPIXELS / 2;

// Directions count from +x towards +y, which is downwards on the screen.
constexpr int64_t FULL_TURN = 4096;

// The direction of (dx, dy) in 1/4096 of a turn.
int64_t angle(int64_t dx, int64_t dy);

constexpr int64_t magnitude(int64_t value) {
    return value < 0 ? -value : value;
}

inline int64_t length(int64_t dx, int64_t dy) {
    if (dx == 0 || dy == 0)
        return magnitude(dx + dy);
    return static_cast<int64_t>(base::isqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
}

struct circle {
    int64_t cx, cy, radius;

    int64_t operator()(int64_t x, int64_t y) const { return length(x - cx, y - cy) - radius; }
};

struct ring {
    int64_t cx, cy, radius, half_width;

    int64_t operator()(int64_t x, int64_t y) const { return magnitude(length(x - cx, y - cy) - radius) - half_width; }
};

// A line with round ends.
struct capsule {
    int64_t x1, y1, x2, y2, half_width;

    int64_t operator()(int64_t x, int64_t y) const {
        const int64_t dx = x2 - x1;
        const int64_t dy = y2 - y1;
        const int64_t projection = ((x - x1) * dx + (y - y1) * dy) * 1024 / std::max<int64_t>(dx * dx + dy * dy, 1);
        const int64_t along = std::clamp<int64_t>(projection, 0, 1024);
        return length(x - (x1 + dx * along / 1024), y - (y1 + dy * along / 1024)) - half_width;
    }
};

// A rectangle with rounded corners. Note the order: the horizontal extent, then the vertical one.
struct rounded {
    int64_t left, width, top, height, radius;

    int64_t operator()(int64_t x, int64_t y) const {
        const int64_t beyond_x = magnitude(x - (left + width / 2)) - (width / 2 - radius);
        const int64_t beyond_y = magnitude(y - (top + height / 2)) - (height / 2 - radius);
        const int64_t outside = length(std::max<int64_t>(beyond_x, 0), std::max<int64_t>(beyond_y, 0));
        const int64_t inside = std::min<int64_t>(std::max(beyond_x, beyond_y), 0);
        return outside + inside - radius;
    }
};

// The corners go clockwise on the screen.
struct triangle {
    struct Corner {
        int64_t x, y;
    };

    Corner first, second, third;

    int64_t operator()(int64_t x, int64_t y) const {
        const auto beyond = [&](Corner from, Corner to) {
            const int64_t dx = to.x - from.x;
            const int64_t dy = to.y - from.y;
            return ((x - from.x) * dy - (y - from.y) * dx) / std::max<int64_t>(length(dx, dy), 1);
        };
        return std::max({beyond(first, second), beyond(second, third), beyond(third, first)});
    }
};

// A fill maps a pixel row to its ARGB colour. This one is the same in every row.
struct solid {
    uint32_t colour;

    uint32_t operator()(int32_t /*row*/) const { return colour; }
};

// Blends `fill` over the pixels of `bounds` that `shape` covers, with a ramp one pixel wide along its edge.
template <typename Fill, typename Shape>
void paint(Canvas& canvas, const Rect& bounds, const Fill& fill, const Shape& shape) {
    const Rect area = bounds.intersect(canvas.clip);
    if (area.empty())
        return;

    for (int32_t row = area.y; row < area.bottom(); ++row) {
        const uint32_t colour = fill(row);
        const int64_t y = row * SUBPIXELS + HALF_PIXEL;
        int64_t x = area.x * SUBPIXELS + HALF_PIXEL;

        for (uint32_t& pixel : canvas.span(row, area.x, area.right())) {
            const int64_t coverage = std::min(HALF_PIXEL - shape(x, y), SUBPIXELS);
            if (coverage > 0)
                pixel = gfx::pixel::blend(pixel, colour, coverage * gfx::pixel::alpha(colour) / SUBPIXELS);
            x += SUBPIXELS;
        }
    }
}

} // namespace gui::icons
