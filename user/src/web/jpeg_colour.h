// The conversion of a JPEG picture's samples to pixels 0xAARRGGBB, 16 at a time in SSE2.
#pragma once

#include <cstdint>
#include <optional>

#include "base/buffer.h"

namespace kovra::web::jpeg {

// The conversion reads and writes whole groups of this many pixels, and the buffers have room for the last one.
constexpr size_t GROUP = 16;

// What the chroma adds to the luma of each pixel of a row, for red, green and blue, so that rows of pixels which share
// their chroma samples (all of them, in pairs, in 4:2:0) share the arithmetic. The JFIF factors 1.402, 0.34414,
// 0.71414 and 1.772 have 16 bits of fraction: red = Y + (91881 * cr >> 16), green = Y - ((22554 * cb + 46802 * cr) >>
// 16), blue = Y + (116130 * cb >> 16), with cb and cr from -128 to 127. The whole part of each factor is taken out of
// its product, so that what is left fits 16-bit lanes and the results do not change: 91881 is 65536 + 26345, 46802 is
// 65536 - 18734, and 116130 is 131072 - 14942.
class ChromaTerms {
public:
    // Room for `count` pixels, a multiple of GROUP.
    static std::optional<ChromaTerms> create(size_t count);

    // Whether the terms are those of these rows of the band's chroma samples, which makes them so.
    bool are_of(size_t cb_row, size_t cr_row) {
        const bool same = cb_row == cb_row_ && cr_row == cr_row_;
        cb_row_ = cb_row;
        cr_row_ = cr_row;
        return same;
    }

    // For a new band.
    void forget() { cb_row_ = cr_row_ = SIZE_MAX; }

    // From one sample of each for every pixel, or, when `halved`, for every two pixels side by side (4:2:x), whose
    // terms are the same.
    void compute(const uint8_t* cb, const uint8_t* cr, size_t count, bool halved);

    void to_pixels(const uint8_t* luma, uint32_t* pixels, size_t count) const;

private:
    static constexpr size_t COLOURS = 3;
    static constexpr size_t LANES = 8;

    base::Buffer<int16_t> terms_; // red, green and blue for each 8 pixels
    size_t cb_row_ = SIZE_MAX;
    size_t cr_row_ = SIZE_MAX;
};

void rgb_to_pixels(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint32_t* pixels, size_t count);
void grey_to_pixels(const uint8_t* luma, uint32_t* pixels, size_t count);

} // namespace kovra::web::jpeg
