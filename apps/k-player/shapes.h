// Smooth shapes for the player's own glyphs. Points and lengths are in pixels and may lie between them.
#pragma once

#include "gfx/canvas.h"

namespace k_player {

struct Spot {
    float x;
    float y;
};

// The corners go clockwise on the screen; the other way round nothing is drawn.
void triangle(gfx::canvas::Canvas& canvas, Spot first, Spot second, Spot third, uint32_t colour);

// With round ends.
void line(gfx::canvas::Canvas& canvas, uint32_t colour, Spot from, Spot to, float width);

// A band that is centred on the rectangle's edge.
void rounded_outline(gfx::canvas::Canvas& canvas, const gfx::canvas::Rect& rect, uint32_t colour, float radius,
                     float width);

} // namespace k_player
