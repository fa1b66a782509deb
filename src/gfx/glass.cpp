// Paints frosted glass. Only a margin along the outline is worked out pixel by pixel; the interior is a copy of the
// backdrop and at most two constant blends.
#include "gfx/glass.h"

#include "base/math.h"
#include "gfx/fast.h"
#include "gfx/pixel.h"

namespace gfx::glass {
namespace {

using canvas::Point;
using canvas::Rect;

// Distances near the outline are counted in sixteenths of a pixel.
constexpr int32_t SUBPIXELS = 16;
constexpr int32_t HALF_PIXEL = SUBPIXELS / 2;
constexpr int32_t RIM_DEPTH = 40;

// The length of a normal, and the weight that stands for "all".
constexpr int32_t UNIT = 256;

// Where a pixel's centre lies relative to the outline.
struct Position {
    int32_t depth; // positive inside
    Point normal;  // points outwards
};

// How far a pixel's centre lies before (negative) or after (positive) the straight part of a side; 0 alongside it.
int32_t corner_offset(int32_t coordinate, int32_t straight_start, int32_t straight_end) {
    if (coordinate < straight_start)
        return (coordinate - straight_start) * SUBPIXELS + HALF_PIXEL;
    if (coordinate >= straight_end)
        return (coordinate - straight_end) * SUBPIXELS + HALF_PIXEL;
    return 0;
}

class Pane {
public:
    Pane(const Rect& rect, int32_t radius, const png::Image& backdrop, Point offset, const GlassStyle& style,
         bool layer_mode)
        : rect_(rect), radius_(rect.fit_radius(radius)), backdrop_(backdrop), offset_(offset), style_(style),
          layer_mode_(layer_mode) {}

    // Paints the pixels of row y that start at column `left`.
    void paint_row(std::span<uint32_t> run, int32_t left, int32_t y) const {
        const int32_t right = left + static_cast<int32_t>(run.size());
        const int32_t margin = margin_at(y);
        const int32_t interior_left = std::clamp(rect_.x + margin, left, right);
        const int32_t interior_right = std::clamp(rect_.right() - margin, interior_left, right);
        const uint32_t sheen = sheen_at(y);

        for (int32_t x = left; x < interior_left; ++x)
            paint_margin(run[x - left], x, y, sheen);
        paint_interior(run.subspan(interior_left - left, interior_right - interior_left), interior_left, y, sheen);
        for (int32_t x = interior_right; x < right; ++x)
            paint_margin(run[x - left], x, y, sheen);
    }

private:
    // How many pixels at each end of a row feel the outline.
    int32_t margin_at(int32_t y) const {
        const int32_t margin = std::max(style_.edge, 3) + 1;
        const int32_t from_edge = std::min(y - rect_.y, rect_.bottom() - 1 - y);
        if (from_edge < margin)
            return rect_.w;
        return from_edge < radius_ ? std::max(margin, radius_) : margin;
    }

    uint32_t sheen_at(int32_t y) const {
        const int32_t height = std::max(1, 2 * rect_.h / 5);
        return std::max(0, height - (y - rect_.y)) * style_.sheen / height;
    }

    std::span<const uint32_t> backdrop_row(int32_t y) const {
        const int64_t row = std::clamp(y + offset_.y, 0, backdrop_.height - 1);
        return std::span(backdrop_.pixels).subspan(row * backdrop_.width, backdrop_.width);
    }

    int32_t backdrop_column(int32_t x) const { return std::clamp(x + offset_.x, 0, backdrop_.width - 1); }

    void paint_interior(std::span<uint32_t> run, int32_t x, int32_t y, uint32_t sheen) const {
        const std::span<const uint32_t> source = backdrop_row(y);
        const int32_t first = x + offset_.x;
        if (first >= 0 && first + run.size() <= source.size()) {
            fast::copy(run, source.subspan(first));
        } else {
            for (uint32_t& target : run)
                target = source[backdrop_column(x++)];
        }

        fast::blend_const(run, style_.tint);
        fast::blend_const(run, pixel::with_alpha(pixel::WHITE, sheen));
        if (layer_mode_) {
            for (uint32_t& target : run)
                target |= pixel::ALPHA_MASK;
        }
    }

    void paint_margin(uint32_t& target, int32_t x, int32_t y, uint32_t sheen) const {
        const Position position = locate(x, y);
        if (position.depth <= -HALF_PIXEL) {
            if (layer_mode_)
                target = 0;
            return;
        }

        const Point shift = refraction_at(position);
        uint32_t colour = backdrop_row(y + shift.y)[backdrop_column(x + shift.x)];
        colour = pixel::mix(colour, style_.tint, pixel::alpha(style_.tint));
        colour = pixel::mix(colour, pixel::WHITE, sheen);
        colour = pixel::mix(colour, pixel::WHITE, rim_at(position));

        const int32_t coverage = std::min(UNIT, (position.depth + HALF_PIXEL) * (UNIT / SUBPIXELS));
        target =
            layer_mode_ ? pixel::with_alpha(colour, std::min(coverage, 255)) : pixel::mix(target, colour, coverage);
    }

    Position locate(int32_t x, int32_t y) const {
        const int32_t dx = corner_offset(x, rect_.x + radius_, rect_.right() - radius_);
        const int32_t dy = corner_offset(y, rect_.y + radius_, rect_.bottom() - radius_);
        if (dx != 0 && dy != 0) {
            const auto distance = static_cast<int32_t>(base::isqrt(int64_t{dx} * dx + int64_t{dy} * dy));
            return {radius_ * SUBPIXELS - distance, {UNIT * dx / distance, UNIT * dy / distance}};
        }

        // The nearest side; the earlier one wins a tie.
        const Position nearest =
            std::ranges::min({Position{y - rect_.y, {0, -UNIT}}, Position{rect_.bottom() - 1 - y, {0, UNIT}},
                              Position{x - rect_.x, {-UNIT, 0}}, Position{rect_.right() - 1 - x, {UNIT, 0}}},
                             {}, &Position::depth);
        return {nearest.depth * SUBPIXELS + HALF_PIXEL, nearest.normal};
    }

    // Near the outline the glass shows what lies further out, more so with the square of the nearness.
    Point refraction_at(const Position& position) const {
        const int32_t band = std::max(style_.edge, 1) * SUBPIXELS;
        if (position.depth >= band)
            return {};

        const int32_t nearness = (band - std::max(position.depth, 0)) * UNIT / band;
        const int32_t distance = (nearness * nearness * style_.refraction) >> 16;
        return {position.normal.x * distance / UNIT, position.normal.y * distance / UNIT};
    }

    // Light falls from above and a little from the left, with a faint reflection on the opposite sides.
    uint32_t rim_at(const Position& position) const {
        if (position.depth >= RIM_DEPTH)
            return 0;

        const auto [nx, ny] = position.normal;
        const int32_t facing = std::max(0, -3 * ny - nx) / 4 + std::max(0, nx + ny) / 6;
        const int32_t intensity = facing * style_.rim / UNIT;
        constexpr int32_t PER_RIM_DEPTH = 3277; // 2^17 / RIM_DEPTH
        const int32_t falloff = ((RIM_DEPTH - std::max(position.depth, 0)) * UNIT * PER_RIM_DEPTH) >> 17;
        return std::min(255, falloff * intensity / UNIT);
    }

    Rect rect_;
    int32_t radius_;
    const png::Image& backdrop_;
    Point offset_;
    GlassStyle style_;
    bool layer_mode_;
};

} // namespace

png::Image layer(const Rect& rect, int32_t radius, const png::Image& backdrop, const GlassStyle& style) {
    canvas::Surface result{std::max(rect.w, 0), std::max(rect.h, 0)};
    result.canvas().glass_impl({0, 0, rect.w, rect.h}, radius, backdrop, rect.x, rect.y, style, true);
    return result;
}

} // namespace gfx::glass

void gfx::canvas::Canvas::glass_impl(const Rect& rect, int32_t radius, const png::Image& backdrop, int32_t offset_x,
                                     int32_t offset_y, const gfx::glass::GlassStyle& style, bool layer_mode) {
    const Rect visible = rect.intersect(clip);
    if (visible.empty() || backdrop.width < 1 || backdrop.height < 1)
        return;

    const gfx::glass::Pane pane{rect, radius, backdrop, {offset_x, offset_y}, style, layer_mode};
    for (int32_t y = visible.y; y < visible.bottom(); ++y)
        pane.paint_row(span(y, visible.x, visible.right()), visible.x, y);
}
