// The PNG decoder: grey and palette images of 1, 2, 4 or 8 bits and 8-bit RGB, grey + alpha and RGBA, not interlaced.
// Checksums are not looked at, and tRNS applies to palettes only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gfx/image.h"

namespace gfx::png {

constexpr uint32_t MAX_SIDE = 8192;

// Every picture is read for where it will be drawn: one larger than the bound is reduced to fit it as it is read, so
// that what it costs is the bound's pixels and a few rows of the picture's, whatever its own size. `WHOLE` takes any
// picture as it is. Nothing for a file that is malformed or of another kind, or that there is not enough memory for.
constexpr Bound WHOLE{MAX_SIDE, MAX_SIDE};
std::optional<Image> decode(std::span<const uint8_t> file, Bound bound);

struct Size {
    uint32_t width;
    uint32_t height;
};

// The size that the header of a PNG file declares, without decoding it; nothing where `decode` would refuse the
// header. Decoding such a file takes about eight bytes a pixel at its peak.
std::optional<Size> declared_size(std::span<const uint8_t> file);

} // namespace gfx::png
