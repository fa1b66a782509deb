// The procedural wallpapers. Positions are fixed-point fractions of the picture, colour weights are 1/256.
#include "gui/wallpaper_art.h"

namespace gui::wallpaper_art {
namespace {

using gfx::pixel::rgb;

constexpr int64_t FULL_TURN = 4096;
constexpr int64_t HALF_TURN = FULL_TURN / 2;

// Bhaskara's approximation of 1024 sin over half a turn, worked out once by the compiler.
constexpr auto HALF_WAVE = [] {
    std::array<int16_t, HALF_TURN> wave{};
    for (int64_t turn = 0; turn < HALF_TURN; ++turn) {
        const int64_t parabola = turn * (HALF_TURN - turn);
        wave[turn] = static_cast<int16_t>(parabola * 16384 / (20971520 - 4 * parabola));
    }
    return wave;
}();

// 1024 times the sine of an angle in 1/4096 of a turn.
int64_t isin(int64_t turn) {
    const int64_t size = HALF_WAVE[turn & (HALF_TURN - 1)];
    return turn & HALF_TURN ? -size : size;
}

// The pixel being painted.
struct Spot {
    int64_t x, y, width, height;

    // From the left edge, in 1/4096 of the width.
    int64_t across() const { return x * FULL_TURN / std::max<int64_t>(width, 1); }

    // From the top, in 1/256 of the height.
    int64_t down() const { return std::min<int64_t>(y * 256 / std::max<int64_t>(height, 1), 256); }

    int64_t squared_distance(int64_t to_x, int64_t to_y) const {
        return (x - to_x) * (x - to_x) + (y - to_y) * (y - to_y);
    }
};

// Position and radius are in thousandths of the picture; the radius goes by its height.
struct Glow {
    int64_t x, y, radius;
    uint32_t colour;
    int64_t strength;
};

struct Gradient {
    uint32_t top, bottom;
    std::array<Glow, 3> glows;
};

constexpr std::array<Gradient, 6> PRESETS{{
    {0xFF0D142B,
     0xFF1A102E,
     {{{200, 333, 500, 0xFF2A6CD8, 70}, {800, 667, 500, 0xFF9B4DE0, 60}, {500, 1167, 500, 0xFF00B3A4, 45}}}},
    {0xFF030C16,
     0xFF061A1F,
     {{{300, 250, 450, 0xFF1FE09A, 80}, {700, 150, 420, 0xFF2A9DF4, 60}, {550, 450, 380, 0xFF8F5CF7, 40}}}},
    {0xFF2B1240,
     0xFFF07C4A,
     {{{500, 900, 550, 0xFFFFC85A, 110}, {150, 300, 450, 0xFFD9468A, 70}, {850, 350, 400, 0xFF6A3AC9, 60}}}},
    {0xFF021B3A, 0xFF024A6E, {{{250, 750, 500, 0xFF00C6D7, 70}, {800, 250, 450, 0xFF2D6CF5, 70}}}},
    {0xFF071810, 0xFF15301C, {{{300, 400, 450, 0xFF4CB05A, 60}, {750, 750, 500, 0xFFB6D14A, 35}}}},
    {0xFF22252B, 0xFF101114, {{{500, 0, 600, 0xFF5A6270, 60}, {900, 900, 400, 0xFF3A404C, 50}}}},
}};

uint32_t glowing_gradient(const Gradient& gradient, const Spot& spot) {
    uint32_t colour = mix(gradient.top, gradient.bottom, spot.down());
    for (const Glow& glow : gradient.glows) {
        const int64_t radius = std::max<int64_t>(spot.height * glow.radius / 1000, 1);
        const int64_t distance = spot.squared_distance(spot.width * glow.x / 1000, spot.height * glow.y / 1000);
        if (distance >= radius * radius)
            continue;

        const int64_t nearness = 256 - distance * 256 / (radius * radius);
        colour = mix(colour, glow.colour, glow.strength * (nearness * nearness / 256) / 256);
    }
    return colour;
}

uint32_t dusk_sky(const Spot& spot) {
    const int64_t down = spot.down();
    const uint32_t sky = rgb((216 * down + 6912) >> 8, (114 * down + 10752) >> 8, (29 * down + 19968) >> 8);

    const int64_t sun = (spot.height / 9) * (spot.height / 9);
    const int64_t distance = spot.squared_distance(spot.width * 68 / 100, spot.height * 48 / 100);
    if (distance < sun)
        return mix(sky, rgb(255, 226, 168), 220);
    if (distance >= 9 * sun)
        return sky;

    const int64_t nearness = 256 - distance * 256 / (9 * sun);
    return mix(sky, rgb(255, 208, 144), nearness * nearness / 512);
}

uint32_t mountains(const Spot& spot) {
    struct Ridge {
        int64_t level, amplitude; // In thousandths of the height.
        uint32_t colour;
    };
    static constexpr std::array<Ridge, 4> RIDGES{
        {{420, 90, 0x5A4A78}, {560, 80, 0x3C305C}, {690, 70, 0x251E40}, {820, 60, 0x141026}}};

    // Nearer ridges hide farther ones, so look at the nearest first.
    const int64_t across = spot.across();
    for (int64_t index = std::ssize(RIDGES) - 1; index >= 0; --index) {
        const Ridge& ridge = RIDGES[index];
        const int64_t peaks = ridge.amplitude * isin(700 * (index + 1) + across * (index + 3) / 2) / 1024;
        const int64_t crags = ridge.amplitude * isin(1300 * (index + 1) + across * (7 + 2 * index)) / 3072;
        const int64_t rocks = ridge.amplitude * isin(300 * (index + 1) + across * (14 + index)) / 9000;
        if (spot.y >= spot.height * (ridge.level + peaks + crags + rocks) / 1000)
            return ridge.colour;
    }
    return dusk_sky(spot);
}

uint32_t waves(const Spot& spot) {
    static constexpr std::array<uint32_t, 4> COLOURS{0xFF3D7BFF, 0xFF7A4DFF, 0xFFC84DD9, 0xFF2AC3D9};

    const int64_t across = spot.across();
    const int64_t half_width = spot.height / 60 * 6 + 12;
    uint32_t colour = mix(rgb(11, 16, 42), rgb(28, 12, 51), spot.down());
    for (int64_t index = 0; index < std::ssize(COLOURS); ++index) {
        const int64_t swell = spot.height * isin(2 * across + 900 * index) / 9216;
        const int64_t ripple = spot.height * isin(5 * across + 400 * index) / 40960;
        const int64_t centre = spot.height * (45 + 8 * index) / 100 + swell + ripple;
        const int64_t distance = std::max(spot.y - centre, centre - spot.y);
        if (distance >= half_width)
            continue;

        const int64_t nearness = 256 - distance * 256 / half_width;
        colour = mix(colour, COLOURS[index], nearness * nearness / 400);
    }
    return colour;
}

// How much of the flowing bands' colour is lost near the top and bottom edges, in 1/256.
int64_t edge_fade(int64_t down) {
    if (down < 400)
        return (20000 - 50 * down) / 400;
    if (down <= 3500)
        return 0;
    return std::min<int64_t>((80 * down - 280000) / 596, 256);
}

uint32_t flowing_bands(const Spot& spot) {
    // The bands run through the palette and back.
    static constexpr std::array<uint32_t, 11> BANDS{0x0E131C, 0x0C4A5A, 0x1F8A8A, 0xE05A2B, 0xF69E3C, 0xF4E4C8,
                                                    0xF69E3C, 0xE05A2B, 0x1F8A8A, 0x0C4A5A, 0x0E131C};
    constexpr int64_t BAND_WIDTH = 1100;

    const int64_t across = spot.across();
    const int64_t down = spot.y * FULL_TURN / std::max<int64_t>(spot.height, 1);
    const int64_t bend = isin(3 * down / 2 + isin(across) / 3 + 700) * 420 / 1024;
    const int64_t wobble = isin(2 * across - down + 300) * 260 / 1024;
    const int64_t flow = std::max<int64_t>(2 * down / 3 + 2 * across / 3 + bend + wobble, 0);
    const int64_t band = flow / BAND_WIDTH % 10;
    const int64_t within = flow % BAND_WIDTH;

    const int64_t progress = within * 256 / BAND_WIDTH;
    const int64_t eased = (768 - 2 * progress) * progress * progress >> 16;
    uint32_t colour = mix(BANDS[band], BANDS[band + 1], eased);

    // Each band is lit along its middle and shaded towards its sides.
    const int64_t light = isin(within * HALF_TURN / BAND_WIDTH);
    colour = mix(colour, WHITE, 34 * light >> 10);
    colour = mix(colour, BLACK, (71680 - 70 * light) >> 10);
    return mix(colour, BLACK, edge_fade(down));
}

} // namespace

uint32_t pixel(uint8_t style, int32_t x, int32_t y, int32_t width, int32_t height) {
    const Spot spot{x, y, width, height};
    switch (const size_t preset = style % PRESET_NAMES.size()) {
    case 6: return mountains(spot);
    case 7: return waves(spot);
    case 8: return flowing_bands(spot);
    default: return glowing_gradient(PRESETS[preset], spot);
    }
}

uint32_t solid_pixel(uint8_t index, int32_t y, int32_t height) {
    const uint32_t colour = SOLID_COLOURS[index % SOLID_COLOURS.size()].colour;
    return mix(mix(colour, WHITE, 18), colour, Spot{0, y, 1, height}.down());
}

} // namespace gui::wallpaper_art
