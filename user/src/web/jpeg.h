// The JPEG decoder: sequential, Huffman-coded pictures of 8 bits (ITU-T T.81), grey, YCbCr or RGB, in one scan or in
// several that each hold some of the components.
// Of the application segments only JFIF's and Adobe's are read, for the colours: three components are YCbCr unless an
// Adobe segment says that they are RGB in a file without a JFIF segment, or, with neither segment, their identifiers
// are the letters R, G and B. Four components (CMYK or YCCK), a transform this decoder does not know and samples of
// other than 8 bits give no picture rather than wrong colours.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "gfx/image.h"

namespace kovra::web::jpeg {

constexpr uint64_t MAX_PIXELS = 40'000'000;

// A header of a few bytes may declare a picture of any size, and the entropy-coded data that is missing decodes from
// zero bits, so what a decode may take is the caller's to bound. The bytes count the pixels that are made and the
// samples that are held: one row of MCUs of every component, or all of them when the components come in scans of
// their own. With a bound, a larger picture is reduced to fit it as its rows are made, and only the reduced pixels
// are held.
struct Budget {
    uint64_t pixels = MAX_PIXELS;
    uint64_t bytes = UINT64_MAX;
    std::optional<gfx::png::Bound> bound;
};

// Nothing for a file that is malformed or of another kind, beyond the budget, or that there is not enough memory for.
std::optional<gfx::png::Image> decode(base::Bytes file, Budget budget = {});

} // namespace kovra::web::jpeg
