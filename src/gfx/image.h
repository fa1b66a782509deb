// A picture in memory: what the decoders produce and the canvas blits consume.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/buffer.h"

namespace gfx::png {

struct Image {
    base::Vector<uint32_t> pixels; // 0xAARRGGBB with straight alpha, row by row from the top
    int32_t width = 0;
    int32_t height = 0;

    // The pixels of this image resampled to the given size by alpha-weighted area averaging.
    base::Vector<uint32_t> scaled(uint32_t new_width, uint32_t new_height) const;
};

// The largest that a picture will be drawn at. A decoder given one reduces a larger picture to fit it as it reads,
// keeping its aspect, and so never holds more than that.
struct Bound {
    uint32_t width;
    uint32_t height;
};

// The size of a picture of `width` by `height` once it is reduced to fit the bound; its own size when it fits. Each
// side stays at least 1.
Bound fitted(uint32_t width, uint32_t height, Bound bound);

// Reduces a picture that arrives row by row, by the same averaging as `Image::scaled`, holding only the result and
// one row of sums. The result is at most the picture's size on each side.
class Reducer {
public:
    static std::optional<Reducer> create(uint32_t width, uint32_t height, Bound target);

    // The next row of the picture, `width` pixels 0xAARRGGBB.
    void add_row(std::span<const uint32_t> row);

    // Once every row was added.
    Image take() { return std::move(image_); }

    // The sums over the source pixels behind one output pixel. Colours count in proportion to their alpha, so
    // transparent pixels do not darken the result.
    struct Sums {
        uint64_t alpha = 0;
        uint64_t red = 0;
        uint64_t green = 0;
        uint64_t blue = 0;

        void add(uint32_t source);
        uint32_t average(uint64_t pixels) const;
    };

    // The source rows or columns behind one output row or column: at least one, so that enlarging repeats pixels.
    struct Coverage {
        size_t first;
        size_t count;
    };

private:
    Reducer() = default;
    void emit_row();

    uint32_t height_ = 0;
    base::Vector<Coverage> columns_;
    base::Vector<Sums> sums_;
    Image image_;
    uint32_t source_row_ = 0;
    uint32_t output_row_ = 0;
};

// Gathers a picture that arrives row by row: whole, or reduced as it comes when it is larger than a bound.
class PictureRows {
public:
    static std::optional<PictureRows> create(uint32_t width, uint32_t height, std::optional<Bound> bound);

    void add_row(std::span<const uint32_t> row);
    Image take() { return reducer_ ? reducer_->take() : std::move(image_); }

private:
    PictureRows() = default;

    Image image_;
    std::optional<Reducer> reducer_;
};

} // namespace gfx::png
