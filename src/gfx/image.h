// A picture in memory: what the decoders produce and the canvas blits consume.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx::png {

struct Image {
    std::vector<uint32_t> pixels; // 0xAARRGGBB with straight alpha, row by row from the top
    int32_t width = 0;
    int32_t height = 0;

    // The pixels of this image resampled to the given size by alpha-weighted area averaging.
    std::vector<uint32_t> scaled(uint32_t new_width, uint32_t new_height) const;
};

} // namespace gfx::png
