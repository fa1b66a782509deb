#include "gfx/damage.h"

#include <limits>

#include "base/panic.h"

namespace gfx::canvas {
namespace {

// A band spans every column that a screen can have.
constexpr int32_t BAND_LEFT = -(1 << 30);
constexpr int32_t BAND_WIDTH = std::numeric_limits<int32_t>::max();

// Appends one piece for each run of parts that touch or overlap from left to right.
void append_runs(std::vector<Rect>& parts, std::vector<Rect>& pieces) {
    std::ranges::sort(parts, {}, &Rect::x);

    const size_t first_piece = pieces.size();
    for (const Rect& part : parts) {
        if (pieces.size() > first_piece && part.x <= pieces.back().right())
            pieces.back() = pieces.back().union_(part);
        else
            pieces.push_back(part);
    }
}

} // namespace

void Damage::add(const Rect& rect) {
    if (rect.empty())
        return;

    // A merge may waste up to half the new area on pixels that did not change.
    const int64_t allowance = rect.area() + rect.area() / 2;
    for (Rect& held : rects) {
        const Rect merged = held.union_(rect);
        if (merged.area() <= held.area() + allowance) {
            held = merged;
            return;
        }
    }

    if (rects.size() < MAX_RECTS) {
        rects.push_back(rect);
        return;
    }

    Rect box = rect;
    for (const Rect& held : rects)
        box = box.union_(held);
    rects.assign(1, box);
}

std::vector<Rect> split_bands(std::span<const Rect> rects, int32_t band_height) {
    base::ensure(band_height >= 1, "a band needs at least one row");

    int32_t top = std::numeric_limits<int32_t>::max();
    int32_t bottom = std::numeric_limits<int32_t>::min();
    for (const Rect& rect : rects) {
        top = std::min(top, rect.y);
        bottom = std::max(bottom, rect.bottom());
    }

    std::vector<Rect> pieces;
    std::vector<Rect> parts;
    for (int64_t start = top; start < bottom; start += band_height) {
        const Rect band{BAND_LEFT, static_cast<int32_t>(start), BAND_WIDTH, band_height};
        parts.clear();
        for (const Rect& rect : rects) {
            if (const Rect part = rect.intersect(band); !part.empty())
                parts.push_back(part);
        }
        append_runs(parts, pieces);
    }
    return pieces;
}

} // namespace gfx::canvas
