// Arithmetic on single pixels (0x00RRGGBB) and colours (0xAARRGGBB). Red and blue are worked on together in one word,
// green in another, and the weighted sums are divided by 256.
#pragma once

#include <cstdint>

namespace gfx::pixel {

constexpr uint32_t RGB_MASK = 0x00FFFFFF;
constexpr uint32_t ALPHA_MASK = 0xFF000000;
constexpr uint32_t RED_BLUE_MASK = 0x00FF00FF;
constexpr uint32_t GREEN_MASK = 0x0000FF00;
constexpr uint32_t OPAQUE = 0xFF;
constexpr uint32_t WHITE = 0xFFFFFF;

constexpr uint32_t alpha(uint32_t colour) {
    return colour >> 24;
}
constexpr uint32_t red(uint32_t colour) {
    return colour >> 16 & 0xFF;
}
constexpr uint32_t green(uint32_t colour) {
    return colour >> 8 & 0xFF;
}
constexpr uint32_t blue(uint32_t colour) {
    return colour & 0xFF;
}

constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}
constexpr uint32_t grey(uint32_t level) {
    return level * 0x010101;
}
constexpr uint32_t with_alpha(uint32_t colour, uint32_t alpha) {
    return alpha << 24 | (colour & RGB_MASK);
}

constexpr uint32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return alpha << 24 | rgb(red, green, blue);
}

// The weights must not add up to more than 256.
constexpr uint32_t weigh(uint32_t first, uint32_t first_weight, uint32_t second, uint32_t second_weight) {
    const uint32_t red_blue = (first & RED_BLUE_MASK) * first_weight + (second & RED_BLUE_MASK) * second_weight;
    const uint32_t green = (first & GREEN_MASK) * first_weight + (second & GREEN_MASK) * second_weight;
    return (red_blue >> 8 & RED_BLUE_MASK) | (green >> 8 & GREEN_MASK);
}

// `from` at weight 0, `to` at weight 256.
constexpr uint32_t mix(uint32_t from, uint32_t to, uint32_t weight) {
    return weigh(from, 256 - weight, to, weight);
}

// Lays a colour over a pixel with the given alpha (0..255); the colour's own alpha is not looked at.
constexpr uint32_t blend(uint32_t under, uint32_t colour, uint32_t alpha) {
    if (alpha == 0)
        return under;
    if (alpha == OPAQUE)
        return colour & RGB_MASK;
    return weigh(under, OPAQUE - alpha, colour, alpha);
}

} // namespace gfx::pixel
