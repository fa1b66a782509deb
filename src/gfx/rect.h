// The integer rectangle that all drawing is expressed in.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gfx::canvas {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const Point&) const = default;
};

// Covers the columns x .. x+w-1 and the rows y .. y+h-1. Edges must fit in 32 bits; only `intersect` copes with ones
// that do not, so it is the way to tame a rectangle that a program supplied.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr bool operator==(const Rect&) const = default;

    constexpr int32_t right() const { return x + w; }
    constexpr int32_t bottom() const { return y + h; }
    constexpr bool empty() const { return w < 1 || h < 1; }
    constexpr int64_t area() const { return empty() ? 0 : int64_t{w} * h; }

    constexpr bool contains(int32_t px, int32_t py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }

    // A negative distance grows the rectangle.
    constexpr Rect inset(int32_t distance) const {
        return {x + distance, y + distance, w - 2 * distance, h - 2 * distance};
    }

    constexpr Rect offset(int32_t dx, int32_t dy) const { return {x + dx, y + dy, w, h}; }

    constexpr Rect intersect(const Rect& other) const {
        const int32_t left = std::max(x, other.x);
        const int32_t top = std::max(y, other.y);
        const int64_t width = std::min(int64_t{x} + w, int64_t{other.x} + other.w) - left;
        const int64_t height = std::min(int64_t{y} + h, int64_t{other.y} + other.h) - top;
        return {left, top, static_cast<int32_t>(std::max<int64_t>(width, 0)),
                static_cast<int32_t>(std::max<int64_t>(height, 0))};
    }

    // The bounding box; an empty operand is ignored.
    constexpr Rect union_(const Rect& other) const {
        if (empty())
            return other;
        if (other.empty())
            return *this;

        const int32_t left = std::min(x, other.x);
        const int32_t top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top};
    }

    // The largest corner radius up to the wanted one that this rectangle has room for.
    constexpr int32_t fit_radius(int32_t radius) const { return std::max(0, std::min({radius, w / 2, h / 2})); }
};

} // namespace gfx::canvas
