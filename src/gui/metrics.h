// The desktop comes in two size classes. These are the sizes and fonts that more than one of its surfaces needs.
#pragma once

#include <atomic>

#include "gfx/glass.h"
#include "gui/graphics.h"
#include "gui/theme.h"

namespace gui {

constexpr int32_t LARGE_SCREEN_HEIGHT = 1300;

// Set while the screen is at least LARGE_SCREEN_HEIGHT high. It changes only under the desktop lock.
inline constinit std::atomic<bool> LARGE_UI{false};

// A size with a value of its own for each size class.
inline int32_t sized(int32_t normal, int32_t large) {
    return LARGE_UI.load(std::memory_order_relaxed) ? large : normal;
}

// A size that doubles in the large class.
inline int32_t scaled(int32_t normal) {
    return sized(normal, 2 * normal);
}

inline Rect scaled(const Rect& normal) {
    return {scaled(normal.x), scaled(normal.y), scaled(normal.w), scaled(normal.h)};
}

inline int32_t panel_height() {
    return sized(30, 40);
}

inline int32_t title_height() {
    return sized(32, 42);
}

// The shadow of windows, the launcher and the window switcher.
inline int32_t shadow_size() {
    return sized(18, 28);
}

struct Fonts {
    const Font& regular;
    const Font& small;
    const Font& bold;
    const Font& heading;
    const Font& clock;
};

inline Fonts fonts() {
    using namespace gfx::text;
    if (LARGE_UI.load(std::memory_order_relaxed))
        return {UI20, UI17, UI20_BOLD, HEAD_L, CLOCK_L};
    return {UI15, UI13, UI15_BOLD, HEAD_S, CLOCK_S};
}

using gfx::glass::GlassStyle;

// The glass of everything that pops up: menus, the launcher, the window switcher and the dock's label.
inline GlassStyle popup_glass(const theme::Theme& theme) {
    return {
        .tint = theme.pick(0x96141417, 0xAAFAFAFC),
        .refraction = scaled(16),
        .edge = scaled(18),
        .rim = theme.pick<uint8_t>(120, 200),
        .sheen = theme.pick<uint8_t>(14, 40),
    };
}

// Everything that decides how a piece of glass looks. A cached piece is good while its key stays the same.
struct GlassKey {
    Rect rect;
    int32_t radius;
    GlassStyle style;
    uint64_t backdrop_generation;

    bool operator==(const GlassKey&) const = default;
};

// One rendered piece of frosted glass, which is too slow to make anew for every frame.
struct GlassCache {
    std::optional<GlassKey> key;
    Image layer;
};

} // namespace gui
