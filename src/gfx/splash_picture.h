// What the boot splash looks like, row by row, so that it can be painted before there is memory to compose it in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gfx/rect.h"

namespace gfx::splash {

constexpr uint32_t COMPLETE = 1000;

struct Layout {
    canvas::Rect logo;
    canvas::Rect bar;
    canvas::Rect text; // the step's name is centred in it
    int32_t width;
    int32_t height;
    int32_t scale; // of everything but the logo
};

Layout layout(int32_t width, int32_t height);

// Computes the pixels of screen row y from column x0 on.
void shade_row(const Layout& layout, int32_t y, int32_t x0, std::span<uint32_t> row, uint32_t permille,
               std::string_view step);

} // namespace gfx::splash
