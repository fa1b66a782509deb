// A shape is a function from a point to its distance from the shape's edge, negative inside.
#include "apps/k-player/shapes.h"

#include <cmath>

#include "gfx/pixel.h"

namespace k_player {
namespace {

using gfx::canvas::Canvas;
using gfx::canvas::Rect;

constexpr float TINY = 1e-6f; // stands in for a length of 0 in a division
constexpr int32_t SOFT_EDGE = 2;

Spot operator-(Spot left, Spot right) {
    return {left.x - right.x, left.y - right.y};
}

float dot(Spot left, Spot right) {
    return left.x * right.x + left.y * right.y;
}

float length(Spot vector) {
    return std::sqrt(dot(vector, vector));
}

Rect box_around(std::initializer_list<Spot> spots) {
    Rect box;
    for (const Spot spot : spots)
        box = box.union_({int32_t(spot.x), int32_t(spot.y), 1, 1});
    return box.inset(-SOFT_EDGE);
}

template <class Shape>
void paint(Canvas& canvas, const Rect& box, uint32_t colour, Shape distance) {
    const Rect area = box.intersect(canvas.clip);
    if (area.empty())
        return;

    for (int32_t y = area.y; y < area.bottom(); ++y) {
        for (int32_t x = area.x; uint32_t& pixel : canvas.span(y, area.x, area.right())) {
            const float coverage = std::clamp(0.5f - distance(Spot{x++ + 0.5f, y + 0.5f}), 0.0f, 1.0f);
            pixel = gfx::pixel::blend(pixel, colour, uint32_t(coverage * gfx::pixel::alpha(colour)));
        }
    }
}

} // namespace

void triangle(Canvas& canvas, Spot first, Spot second, Spot third, uint32_t colour) {
    paint(canvas, box_around({first, second, third}), colour, [&](Spot spot) {
        const auto beyond = [&](Spot from, Spot to) {
            const Spot edge = to - from;
            return dot(spot - from, {edge.y, -edge.x}) / std::max(length(edge), TINY);
        };
        return std::max({beyond(first, second), beyond(second, third), beyond(third, first)});
    });
}

void line(Canvas& canvas, uint32_t colour, Spot from, Spot to, float width) {
    const Spot run = to - from;
    paint(canvas, box_around({from, to}).inset(-int32_t(width)), colour, [&](Spot spot) {
        const float along = std::clamp(dot(spot - from, run) / std::max(dot(run, run), TINY), 0.0f, 1.0f);
        return length(spot - from - Spot{run.x * along, run.y * along}) - width / 2;
    });
}

void rounded_outline(Canvas& canvas, const Rect& rect, uint32_t colour, float radius, float width) {
    const Spot half{rect.w / 2.0f, rect.h / 2.0f};
    paint(canvas, rect.inset(-SOFT_EDGE), colour, [&](Spot spot) {
        const float beyond_x = std::abs(spot.x - rect.x - half.x) - (half.x - radius);
        const float beyond_y = std::abs(spot.y - rect.y - half.y) - (half.y - radius);
        const float outside = length({std::max(beyond_x, 0.0f), std::max(beyond_y, 0.0f)});
        const float inside = std::min(std::max(beyond_x, beyond_y), 0.0f);
        return std::abs(outside + inside - radius) - width / 2;
    });
}

} // namespace k_player
