// The JPEG decoder: sequential, Huffman-coded pictures of 8 bits (ITU-T T.81), grey or YCbCr, in a single scan.
// JFIF, Exif and Adobe segments are not looked at.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "gfx/image.h"

namespace kovra::web::jpeg {

constexpr uint64_t MAX_PIXELS = 40'000'000;

// Nothing for a file that is malformed or of another kind, or that there is not enough memory for.
std::optional<gfx::png::Image> decode(base::Bytes file);

} // namespace kovra::web::jpeg
