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

        const int64_t left = reach - from_core;
        return left * (left * strength / reach) / reach / 2;
    }

    // Above and below the straight part of the window a whole row has one alpha.
    void paint_middle(Canvas& canvas, const Rect& area) const {
        for (int32_t y = area.y; y < area.bottom() && !area.empty(); ++y)
            fast::blend_const(canvas.span(y, area.x, area.right()), pixel::with_alpha(BLACK, alpha_at(area.x, y)));
    }

    // Beside the straight part every row is like the one before, so a table of alphas serves them all.
    void paint_side(Canvas& canvas, const Rect& area) const {
        constexpr int32_t TABLE_SIZE = 64;
        const int32_t straight_top = window.y + drop + radius;
        const int32_t straight_bottom = window.bottom() - radius;

        std::array<uint8_t, TABLE_SIZE> alphas;
        for (int32_t left = area.x; left < area.right(); left += TABLE_SIZE) {
            const int32_t right = std::min(left + TABLE_SIZE, area.right());
            for (int32_t y = area.y; y < area.bottom(); ++y) {
                if (y == area.y || y <= straight_top || y >= straight_bottom) {
                    for (int32_t x = left; x < right; ++x)
                        alphas[x - left] = alpha_at(x, y);
                }
                fast::blend_coverage(canvas.span(y, left, right), alphas, BLACK, pixel::OPAQUE);
            }
        }
    }
};

} // namespace

void Canvas::shadow(const Rect& rect, int32_t radius, int32_t size, uint8_t strength) {
    if (rect.empty() || size < 1 || strength == 0)
        return;

    const Shadow shadow{rect, rect.fit_radius(radius), size / 3, size * SUBPIXELS, strength};
    const Rect area = rect.inset(-size).offset(0, shadow.drop);
    const int32_t side = size + shadow.radius;
    shadow.paint_side(*this, clip.intersect({area.x, area.y, side, area.h}));
    shadow.paint_middle(*this, clip.intersect({area.x + side, area.y, area.w - 2 * side, area.h}));
    shadow.paint_side(*this, clip.intersect({area.right() - side, area.y, side, area.h}));
}

} // namespace gfx::canvas
