// Made-up pictures and rectangles for the drawing tests.
#pragma once

#include <random>

#include "gfx/canvas.h"
#include "gfx/pixel.h"

class Dice {
public:
    int32_t between(int32_t least, int32_t most) { return std::uniform_int_distribution{least, most}(engine_); }
    uint32_t word() { return engine_(); }

    // The alphas that take a path of their own come up often.
    uint32_t colour() {
        const uint32_t alphas[] = {0, 255, word() % 256, word() % 256};
        return gfx::pixel::with_alpha(word(), alphas[word() % 4]);
    }

    // Around and across a picture of about 60 pixels a side; now and then empty.
    gfx::canvas::Rect rect() { return {between(-20, 50), between(-20, 50), between(-2, 70), between(-2, 70)}; }

    gfx::canvas::Surface noise(int32_t width, int32_t height) {
        gfx::canvas::Surface surface{width, height};
        for (uint32_t& pixel : surface.pixels)
            pixel = word() & gfx::pixel::RGB_MASK;
        return surface;
    }

private:
    std::mt19937 engine_{20};
};
