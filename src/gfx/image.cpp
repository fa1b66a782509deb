#include "gfx/image.h"

#include <algorithm>
#include <span>

#include "gfx/pixel.h"

namespace gfx::png {
namespace {

// The source rows or columns behind one output row or column: at least one, so that enlarging repeats pixels.
struct Coverage {
    size_t first;
    size_t count;
};

Coverage coverage(uint64_t index, uint64_t output_size, uint64_t source_size) {
    const uint64_t first = source_size * index / output_size;
    const uint64_t end = std::clamp(source_size * (index + 1) / output_size, first + 1, source_size);
    return {first, end - first};
}

// Colours count in proportion to their alpha, so transparent pixels do not darken the result.
uint32_t average(const Image& image, Coverage columns, Coverage rows) {
    uint64_t alpha = 0;
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    for (size_t y = rows.first; y < rows.first + rows.count; ++y) {
        for (const uint32_t source : std::span(image.pixels).subspan(y * image.width + columns.first, columns.count)) {
            const uint32_t weight = pixel::alpha(source);
            alpha += weight;
            red += pixel::red(source) * weight;
            green += pixel::green(source) * weight;
            blue += pixel::blue(source) * weight;
        }
    }

    if (alpha == 0)
        return 0;
    return pixel::argb(alpha / (columns.count * rows.count), red / alpha, green / alpha, blue / alpha);
}

} // namespace

std::vector<uint32_t> Image::scaled(uint32_t new_width, uint32_t new_height) const {
    std::vector<uint32_t> result(size_t{new_width} * new_height);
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

} // namespace gfx::png
