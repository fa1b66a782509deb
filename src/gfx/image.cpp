#include "gfx/image.h"

#include <algorithm>
#include <span>

#include "base/buffer.h"
#include "gfx/pixel.h"

namespace gfx::png {
namespace {

using Coverage = Reducer::Coverage;

Coverage coverage(uint64_t index, uint64_t output_size, uint64_t source_size) {
    const uint64_t first = source_size * index / output_size;
    const uint64_t end = std::clamp(source_size * (index + 1) / output_size, first + 1, source_size);
    return {first, end - first};
}

uint32_t average(const Image& image, Coverage columns, Coverage rows) {
    Reducer::Sums sums;
    for (size_t y = rows.first; y < rows.first + rows.count; ++y) {
        for (const uint32_t source : std::span(image.pixels).subspan(y * image.width + columns.first, columns.count))
            sums.add(source);
    }
    return sums.average(columns.count * rows.count);
}

} // namespace

base::Vector<uint32_t> Image::scaled(uint32_t new_width, uint32_t new_height) const {
    base::Vector<uint32_t> result(size_t{new_width} * new_height);
    if (width < 1 || height < 1)
        return result;

    std::vector<Coverage> columns(new_width);
    for (uint32_t x = 0; x < new_width; ++x)
        columns[x] = coverage(x, new_width, width);

    auto output = result.begin();
    for (uint32_t y = 0; y < new_height; ++y) {
        const Coverage rows = coverage(y, new_height, height);
        for (const Coverage& column : columns)
            *output++ = average(*this, column, rows);
    }
    return result;
}

void Reducer::Sums::add(uint32_t source) {
    const uint32_t weight = pixel::alpha(source);
    alpha += weight;
    red += pixel::red(source) * weight;
    green += pixel::green(source) * weight;
    blue += pixel::blue(source) * weight;
}

uint32_t Reducer::Sums::average(uint64_t pixels) const {
    if (alpha == 0)
        return 0;
    return pixel::argb(alpha / pixels, red / alpha, green / alpha, blue / alpha);
}

Bound fitted(uint32_t width, uint32_t height, Bound bound) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width <= bound.width && height <= bound.height)
        return {width, height};

    // The side that is furthest over its bound sets the scale.
    const uint32_t box_width = std::max(bound.width, 1u);
    const uint32_t box_height = std::max(bound.height, 1u);
    if (uint64_t{width} * box_height >= uint64_t{height} * box_width)
        return {box_width, uint32_t(std::clamp<uint64_t>(uint64_t{height} * box_width / width, 1, height))};
    return {uint32_t(std::clamp<uint64_t>(uint64_t{width} * box_height / height, 1, width)), box_height};
}

std::optional<Reducer> Reducer::create(uint32_t width, uint32_t height, Bound target) {
    target.width = std::clamp(target.width, 1u, std::max(width, 1u));
    target.height = std::clamp(target.height, 1u, std::max(height, 1u));

    Reducer reducer;
    reducer.height_ = height;
    reducer.image_ = {{}, int32_t(target.width), int32_t(target.height)};
    if (!base::try_resize(reducer.image_.pixels, uint64_t{target.width} * target.height) ||
        !base::try_resize(reducer.columns_, target.width) || !base::try_resize(reducer.sums_, target.width))
        return std::nullopt;
    for (uint32_t x = 0; x < target.width; ++x) {
        reducer.columns_[x] = coverage(x, target.width, width);
    }
    return reducer;
}

void Reducer::add_row(std::span<const uint32_t> row) {
    if (output_row_ >= uint32_t(image_.height))
        return;
    for (size_t x = 0; x < columns_.size(); ++x) {
        Sums& sums = sums_[x];
        for (const uint32_t source : row.subspan(columns_[x].first, columns_[x].count))
            sums.add(source);
    }

    // Each source row belongs to one output row, as the picture is never enlarged.
    ++source_row_;
    const Coverage rows = coverage(output_row_, image_.height, height_);
    if (source_row_ == rows.first + rows.count)
        emit_row();
}

void Reducer::emit_row() {
    const Coverage rows = coverage(output_row_, image_.height, height_);
    uint32_t* out = &image_.pixels[size_t{output_row_} * image_.width];
    for (size_t x = 0; x < columns_.size(); ++x) {
        Sums& sums = sums_[x];
        out[x] = sums.average(columns_[x].count * rows.count);
        sums = {};
    }
    ++output_row_;
}

std::optional<PictureRows> PictureRows::create(uint32_t width, uint32_t height, std::optional<Bound> bound) {
    PictureRows rows;
    const Bound target = bound ? fitted(width, height, *bound) : Bound{width, height};
    if (target.width < width || target.height < height) {
        rows.reducer_ = Reducer::create(width, height, target);
        return rows.reducer_ ? std::optional(std::move(rows)) : std::nullopt;
    }
    rows.image_ = {{}, int32_t(width), int32_t(height)};
    if (!base::try_reserve(rows.image_.pixels, uint64_t{width} * height))
        return std::nullopt;
    return rows;
}

void PictureRows::add_row(std::span<const uint32_t> row) {
    if (reducer_)
        reducer_->add_row(row);
    else
        image_.pixels.insert(image_.pixels.end(), row.begin(), row.end());
}

} // namespace gfx::png
