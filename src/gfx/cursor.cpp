#include "gfx/cursor.h"

#include <array>
#include <string_view>

namespace gfx::cursor {
namespace {

// clang-format off
constexpr std::array<std::string_view, HEIGHT> PATTERN{
    "X...........",
    "XX..........",
    "XOX.........",
    "XOOX........",
    "XOOOX.......",
    "XOOOOX......",
    "XOOOOOX.....",
    "XOOOOOOX....",
    "XOOOOOOOX...",
    "XOOOOOOOOX..",
    "XOOOOOOOOOX.",
    "XOOOOOOXXXXX",
    "XOOOXOOX....",
    "XOOXXOOX....",
    "XOX..XOOX...",
    "XX...XOOX...",
    "X.....XOOX..",
    "......XOOX..",
    ".......XX...",
};
// clang-format on

} // namespace

uint32_t colour_at(int32_t x, int32_t y) {
    switch (PATTERN[y][x]) {
    case 'X': return 0xFF000000;
    case 'O': return 0xFFFFFFFF;
    default: return 0;
    }
}

std::vector<uint32_t> argb_image() {
    std::vector<uint32_t> image(HARDWARE_SIZE * HARDWARE_SIZE);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x)
            image[y * HARDWARE_SIZE + x] = colour_at(x, y);
    }
    return image;
}

} // namespace gfx::cursor
