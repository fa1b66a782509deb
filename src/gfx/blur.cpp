// The backdrop behind frosted glass. It is blurred at a quarter of the width and height, which looks the same and
// costs a sixteenth.
#include "gfx/fast.h"
#include "gfx/glass.h"
#include "gfx/pixel.h"

namespace gfx::glass {
namespace {

using canvas::Surface;

constexpr int32_t REDUCTION = 4;
constexpr int BLUR_PASSES = 3; // three boxes come close to a Gaussian

// A row or a column, extended at both ends by repeating its last pixel.
struct Line {
    std::span<uint32_t> pixels;
    int64_t stride;
    int64_t length;

    uint32_t& operator[](int64_t index) const { return pixels[std::clamp<int64_t>(index, 0, length - 1) * stride]; }
};

struct ChannelSums {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;

    void exchange(uint32_t entering, uint32_t leaving) {
        red = red + pixel::red(entering) - pixel::red(leaving);
        green = green + pixel::green(entering) - pixel::green(leaving);
        blue = blue + pixel::blue(entering) - pixel::blue(leaving);
    }
};

void blur_line(const Line& line, int64_t radius, std::span<uint32_t> scratch) {
    const uint32_t window = 2 * radius + 1;
    ChannelSums sums;
    for (int64_t i = -radius; i <= radius; ++i)
        sums.exchange(line[i], 0);

    for (int64_t i = 0; i < line.length; ++i) {
        scratch[i] = pixel::rgb(sums.red / window, sums.green / window, sums.blue / window);
        sums.exchange(line[i + radius + 1], line[i - radius]);
    }

    for (int64_t i = 0; i < line.length; ++i)
        line[i] = scratch[i];
}

// One pixel larger than the quotient, so that every pixel of the enlargement has four neighbours to lie between.
Surface reduce(const png::Image& source) {
    Surface small{source.width / REDUCTION + 1, source.height / REDUCTION + 1};
    auto output = small.pixels.begin();
    for (int32_t y = 0; y < small.height; ++y) {
        const int64_t row = std::min(y * REDUCTION, source.height - 1);
        for (int32_t x = 0; x < small.width; ++x)
            *output++ = source.pixels[row * source.width + std::min(x * REDUCTION, source.width - 1)] & pixel::RGB_MASK;
    }
    return small;
}

// Moves each channel half as far again from the pixel's luminance.
uint32_t saturate(uint32_t colour) {
    const int32_t luminance = (77 * pixel::red(colour) + 150 * pixel::green(colour) + 29 * pixel::blue(colour)) >> 8;
    const auto stretch = [&](int32_t channel) { return std::clamp(luminance + (channel - luminance) * 3 / 2, 0, 255); };
    return pixel::rgb(stretch(pixel::red(colour)), stretch(pixel::green(colour)), stretch(pixel::blue(colour)));
}

// The weight of the next small pixel at a position in the enlargement.
constexpr uint32_t fraction(int32_t position) {
    return position % REDUCTION * (256 / REDUCTION);
}

void enlarge_row(const Surface& small, int32_t y, std::span<uint32_t> output) {
    const auto row = std::span(small.pixels).subspan(int64_t{std::min(y, small.height - 1)} * small.width, small.width);
    for (size_t x = 0; x < output.size(); ++x) {
        const size_t left = x / REDUCTION;
        output[x] = pixel::mix(row[left], row[std::min(left + 1, row.size() - 1)], fraction(x));
    }
}

// Bilinear. Each small row is widened once and then serves all the rows above and below it.
void enlarge(const Surface& small, canvas::Canvas output) {
    std::vector<uint32_t> above(output.width);
    std::vector<uint32_t> below(output.width);
    enlarge_row(small, 0, below);

    for (int32_t y = 0; y < output.height; ++y) {
        if (fraction(y) == 0) {
            above.swap(below);
            enlarge_row(small, y / REDUCTION + 1, below);
        }

        const std::span<uint32_t> row = output.span(y, 0, output.width);
        fast::copy(row, above);
        if (fraction(y) != 0)
            fast::blend_opacity(row, below, fraction(y) - 1);
    }
}

} // namespace

void box_blur(std::span<uint32_t> pixels, int32_t width, int32_t height, int32_t radius) {
    if (width < 1 || height < 1 || radius < 1)
        return;

    std::vector<uint32_t> scratch(std::max(width, height));
    for (int64_t y = 0; y < height; ++y)
        blur_line({pixels.subspan(y * width), 1, width}, radius, scratch);
    for (int64_t x = 0; x < width; ++x)
        blur_line({pixels.subspan(x), width, height}, radius, scratch);
}

png::Image backdrop(const png::Image& source, int32_t radius) {
    Surface result{source.width, source.height};
    if (result.pixels.empty())
        return result;

    Surface small = reduce(source);
    for (int pass = 0; pass < BLUR_PASSES; ++pass)
        box_blur(small.pixels, small.width, small.height, std::max(1, radius / (2 * REDUCTION)));
    for (uint32_t& colour : small.pixels)
        colour = saturate(colour);

    enlarge(small, result.canvas());
    return result;
}

} // namespace gfx::glass
