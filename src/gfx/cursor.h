// The mouse pointer's picture. Its hot spot is the top left corner.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/rect.h"

namespace gfx::cursor {

constexpr int32_t WIDTH = 12;
constexpr int32_t HEIGHT = 19;
constexpr int32_t HARDWARE_SIZE = 64;

constexpr canvas::Rect area_at(canvas::Point position) {
    return {position.x, position.y, WIDTH, HEIGHT};
}

// 0xAARRGGBB: opaque black, opaque white or 0.
uint32_t colour_at(int32_t x, int32_t y);

// The pointer in the corner of a transparent square of HARDWARE_SIZE, for an adapter that draws it itself.
std::vector<uint32_t> argb_image();

} // namespace gfx::cursor
