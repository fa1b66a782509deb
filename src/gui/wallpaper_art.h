// Wallpaper art: the procedural presets, the solid colours, picture files and their scaling.
// Pure integer code that programs compile too, for their previews.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gui/graphics.h"

namespace gui::wallpaper_art {

constexpr std::array<std::string_view, 9> PRESET_NAMES{"Gece",   "Aurora", "Gün batımı", "Okyanus", "Orman",
                                                       "Grafit", "Dağlar", "Dalgalar",   "Akış"};

struct SolidColour {
    std::string_view name;
    uint32_t colour;
};

constexpr std::array<SolidColour, 8> SOLID_COLOURS{{
    {"Lacivert", 0xFF121A30},
    {"Siyah", 0xFF050608},
    {"Arduvaz", 0xFF2B3340},
    {"Patlıcan", 0xFF2E1A3D},
    {"Çam", 0xFF13332A},
    {"Bordo", 0xFF451422},
    {"Kum", 0xFFD9CFBD},
    {"Gökyüzü", 0xFF9CC6EA},
}};

// The 0x00RRGGBB colour at (x, y) of a preset painted at width x height. `style` wraps around.
uint32_t pixel(uint8_t style, int32_t x, int32_t y, int32_t width, int32_t height);

// The colour of row `y` of a solid wallpaper, which is slightly lighter at the top. `index` wraps around.
uint32_t solid_pixel(uint8_t index, int32_t y, int32_t height);

// Reads a PNG, BMP or binary PPM file into opaque pixels, reduced as it is read to fit the bound when it is larger.
std::optional<Image> decode(std::span<const uint8_t> file, gfx::png::Bound bound);

// The size a picture file declares in its header, without decoding it; nothing where `decode` would refuse the header.
std::optional<Size> declared_size(std::span<const uint8_t> file);

// Samples `picture`, which must outlive it, as if cropped around its centre and scaled to cover width x height.
class cover_sampler {
public:
    cover_sampler(const Image& picture, int32_t width, int32_t height);

    uint32_t operator()(int32_t x, int32_t y) const;

private:
    const Image& picture_;
    Size target_;
    Rect crop_;
};

// Scales ARGB pixels by averaging areas, weighted by alpha.
base::Vector<uint32_t> scale_argb(std::span<const uint32_t> pixels, int32_t width, int32_t height, int32_t new_width,
                                  int32_t new_height);

} // namespace gui::wallpaper_art
