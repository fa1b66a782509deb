// The drop shadow of a rounded rectangle. Its core is the rectangle moved down a little; around the core it fades with
// the square of the distance. Only the four corners are worked out pixel by pixel.
#include <array>

#include "base/math.h"
#include "gfx/canvas.h"
#include "gfx/fast.h"
#include "gfx/pixel.h"

namespace gfx::canvas {
namespace {

constexpr int32_t SUBPIXELS = 16;
constexpr uint32_t BLACK = 0;

// How many pixels a coordinate lies outside start .. end-1.
int32_t beyond(int32_t coordinate, int32_t start, int32_t end) {
    return std::max({start - coordinate, coordinate - end + 1, 0});
}

struct Shadow {
    Rect window;
    int32_t radius;
    int32_t drop;
    int32_t reach; // in sixteenths of a pixel
    int32_t strength;
    base::Divisor by_reach{static_cast<uint32_t>(reach)};

    uint32_t alpha_at(int32_t x, int32_t y) const {
        const Rect straight = window.inset(radius);
        const int64_t dx = beyond(x, straight.x, straight.right());
        const int64_t dy = beyond(y - drop, straight.y, straight.bottom());
        const int64_t distance =
            dx > 0 && dy > 0 ? base::isqrt(SUBPIXELS * SUBPIXELS * (dx * dx + dy * dy)) : SUBPIXELS * (dx + dy);
        const int64_t from_core = std::max<int64_t>(0, distance - SUBPIXELS * radius);
        if (from_core >= reach)
            return 0;

        // What the window is going to cover need not be darkened.
        const int64_t window_dy = beyond(y, straight.y, straight.bottom());
        if (from_core == 0 && window.contains(x, y) && dx * dx + window_dy * window_dy <= int64_t{radius} * radius)
            return 0;

        const auto left = static_cast<uint32_t>(reach - from_core);
        return by_reach.divide(left * by_reach.divide(left * strength)) / 2;
    }

    // Above and below the straight part of the window a whole row has one alpha.
    void paint_middle(Canvas& canvas, const Rect& area) const {
        for (int32_t y = area.y; y < area.bottom() && !area.empty(); ++y)
            fast::blend_const(canvas.span(y, area.x, area.right()), pixel::with_alpha(BLACK, alpha_at(area.x, y)));
    }

    // The rows of the shadow where the window has its round corners; between them every row is like the one at the
    // top of the straight part.
    int32_t straight_top() const { return window.y + drop + radius; }
    int32_t straight_bottom() const { return window.bottom() - radius; }

    // Beside the straight part every row is like the one before, so a table of alphas serves them all.
    void paint_side(Canvas& canvas, const Rect& area) const {
        std::array<uint8_t, TABLE_SIZE> alphas;
        for (int32_t left = area.x; left < area.right(); left += TABLE_SIZE) {
            const int32_t right = std::min(left + TABLE_SIZE, area.right());
            for (int32_t y = area.y; y < area.bottom(); ++y) {
                if (y == area.y || y <= straight_top() || y >= straight_bottom()) {
                    for (int32_t x = left; x < right; ++x)
                        alphas[x - left] = alpha_at(x, y);
                }
                fast::blend_coverage(canvas.span(y, left, right), alphas, BLACK, pixel::OPAQUE);
            }
        }
    }

    // The same from a shape's tables. `first` is the column that the table's first entry stands for, and `step` says
    // which way the table runs: the right side is the mirror of the left.
    void paint_side(Canvas& canvas, const Rect& area, const ShadowShape& shape, int32_t first, int32_t step) const {
        std::array<uint8_t, TABLE_SIZE> alphas;
        for (int32_t left = area.x; left < area.right(); left += TABLE_SIZE) {
            const int32_t right = std::min(left + TABLE_SIZE, area.right());
            for (int32_t y = area.y; y < area.bottom(); ++y) {
                const std::span<const uint8_t> row = shape.row(y - window.y, window.h);
                for (int32_t x = left; x < right; ++x)
                    alphas[x - left] = row[(x - first) * step];
                fast::blend_coverage(canvas.span(y, left, right), alphas, BLACK, pixel::OPAQUE);
            }
        }
    }

    static constexpr int32_t TABLE_SIZE = 64;
};

// The parts of a shadow: its two sides, each `side` pixels wide, and what lies between them.
struct Parts {
    Rect left, middle, right;
};

Parts parts_of(const Shadow& shadow, int32_t size, const Rect& clip) {
    const Rect area = shadow.window.inset(-size).offset(0, shadow.drop);
    const int32_t side = size + shadow.radius;
    return {clip.intersect({area.x, area.y, side, area.h}),
            clip.intersect({area.x + side, area.y, area.w - 2 * side, area.h}),
            clip.intersect({area.right() - side, area.y, side, area.h})};
}

} // namespace

ShadowShape ShadowShape::make(int32_t radius, int32_t size, uint8_t strength) {
    ShadowShape shape{radius, size, strength};
    if (size < 1)
        return shape;

    // A window tall enough for its corners to lie apart; every row of the tables is taken from it.
    const int32_t drop = size / 3;
    const Rect model{0, 0, 2 * radius + 1, 2 * radius + drop + 1};
    const Shadow shadow{model, radius, drop, size * SUBPIXELS, strength};
    const int32_t side = size + radius;
    const auto take_rows = [&](int32_t first_y, int32_t last_y) {
        std::vector<uint8_t> rows;
        for (int32_t y = first_y; y <= last_y; ++y) {
            for (int32_t x = -size; x < radius; ++x)
                rows.push_back(shadow.alpha_at(x, y));
        }
        return rows;
    };
    shape.side = side;
    shape.top = take_rows(drop - size, shadow.straight_top());
    shape.bottom = take_rows(shadow.straight_bottom(), model.bottom() + size + drop - 1);
    return shape;
}

bool ShadowShape::fits(const Rect& rect) const {
    return rect.fit_radius(radius) == radius && rect.h > 2 * radius + size / 3 && !top.empty();
}

std::span<const uint8_t> ShadowShape::row(int32_t y, int32_t height) const {
    const int32_t drop = size / 3;
    const auto at = [&](const std::vector<uint8_t>& table, int32_t index) {
        return std::span(table).subspan(static_cast<size_t>(index) * side, side);
    };
    const int32_t top_rows = static_cast<int32_t>(top.size()) / side;
    if (y < drop + radius)
        return at(top, y - (drop - size));
    if (y >= height - radius)
        return at(bottom, y - (height - radius));
    return at(top, top_rows - 1);
}

void Canvas::shadow(const Rect& rect, int32_t radius, int32_t size, uint8_t strength) {
    if (rect.empty() || size < 1 || strength == 0)
        return;

    const Shadow shadow{rect, rect.fit_radius(radius), size / 3, size * SUBPIXELS, strength};
    const Parts parts = parts_of(shadow, size, clip);
    shadow.paint_side(*this, parts.left);
    shadow.paint_middle(*this, parts.middle);
    shadow.paint_side(*this, parts.right);
}

void Canvas::shadow(const Rect& rect, const ShadowShape& shape) {
    if (!shape.fits(rect))
        return shadow(rect, shape.radius, shape.size, shape.strength);
    if (rect.empty() || shape.strength == 0)
        return;

    const Shadow shadow{rect, shape.radius, shape.size / 3, shape.size * SUBPIXELS, shape.strength};
    const Parts parts = parts_of(shadow, shape.size, clip);
    const int32_t left_edge = rect.x - shape.size;
    shadow.paint_side(*this, parts.left, shape, left_edge, 1);
    shadow.paint_middle(*this, parts.middle);
    shadow.paint_side(*this, parts.right, shape, rect.right() + shape.size - 1, -1);
}

} // namespace gfx::canvas
