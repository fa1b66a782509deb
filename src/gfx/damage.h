// Which parts of a picture have changed, and how that is cut up for drawing on several CPUs.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "gfx/rect.h"

namespace gfx::canvas {

// The height of one unit of parallel drawing.
constexpr int32_t BAND_HEIGHT = 64;

struct Damage {
    // One more than this collapses the list into its bounding box.
    static constexpr size_t MAX_RECTS = 16;

    std::vector<Rect> rects; // none is empty; they may overlap

    // Merges the rectangle into the first one held that it enlarges cheaply, or else appends it.
    void add(const Rect& rect);

    bool empty() const { return rects.empty(); }
    std::vector<Rect> take() { return std::exchange(rects, {}); }
};

// Covers the rectangles with pieces that never overlap and are at most `band_height` rows tall, band by band from the
// top and left to right within a band.
std::vector<Rect> split_bands(std::span<const Rect> rects, int32_t band_height = BAND_HEIGHT);

} // namespace gfx::canvas
