// The vector icon painter: the built-in app icons, letter tiles, the system logo, and smooth discs and rectangles.
// It keeps no state, and programs compile it too, so they draw the very same icons as the desktop.
#pragma once

#include <optional>
#include <string_view>

#include "gui/graphics.h"
#include "gui/icon_shapes.h"

namespace gui::icons {

enum class Icon : uint8_t {
    Terminal,
    Settings,
    Monitor,
    Paint,
    Plasma,
    Editor,
    About,
    Calculator,
    Store,
    Panel,
    Files,
    Viewer,
    Notes,
    Music,
    Appearance,
    Wallpaper,
    Display,
    Sound,
    Power,
    Input,
    Clock,
    Dock,
    Network,
    Users,
    Info,
};

constexpr size_t ICON_COUNT = 25;

// The icon with exactly this lower-case name, such as "terminal".
std::optional<Icon> from_name(std::string_view name);

// Maps the 1000 x 1000 square on which icons are designed onto an icon's rectangle, in sixteenths of a pixel.
struct Ctx {
    static constexpr int64_t DESIGN_SIDE = 1000;

    explicit Ctx(const Rect& rect)
        : rect(rect), ox(rect.x * SUBPIXELS), oy(rect.y * SUBPIXELS), side(rect.w * SUBPIXELS) {}

    int64_t len(int64_t design) const { return design * side / DESIGN_SIDE; }
    int64_t px(int64_t design) const { return ox + len(design); }
    int64_t py(int64_t design) const { return oy + len(design); }

    Rect rect;
    int64_t ox;
    int64_t oy;
    int64_t side;
};

// How much of each pixel the rounded tile of one size covers, in sixteenths, worked out once: a tile painted from it is
// the very tile that its shape paints, wherever it lies.
struct TileCoverage {
    Size size;
    std::vector<uint8_t> coverage; // row by row

    static TileCoverage of(Size size);
};

// The glossy rounded tile under every icon, shaded from `top` to `bottom`; through `known` where it is of that size.
void base(Canvas& canvas, const Ctx& ctx, uint32_t top, uint32_t bottom, const TileCoverage* known = nullptr);

void draw(Canvas& canvas, const Rect& rect, Icon icon);

// A grey tile with the first letter of `name`.
void letter(Canvas& canvas, const Rect& rect, std::string_view name, const Font& font,
            const TileCoverage* known = nullptr);

// A light tile with `picture`, unscaled, in its middle.
void image(Canvas& canvas, const Rect& rect, const Image& picture);

void logo(Canvas& canvas, const Rect& rect, const Font& font, uint32_t tile_colour, uint32_t letter_colour);

void disc(Canvas& canvas, int32_t cx, int32_t cy, int32_t radius, uint32_t colour);
void circle_outline(Canvas& canvas, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, uint32_t colour);
void rounded_rect(Canvas& canvas, const Rect& rect, int32_t radius, uint32_t colour);

// The upper-case form of the first character of `name`; empty for an empty name.
std::string initial(std::string_view name);

} // namespace gui::icons
