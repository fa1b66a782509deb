// The desktop's preferences, their text form (desktop.conf, and the head of the query report), and the colours that
// follow from them. Programs compile this too, so that they draw in the desktop's theme.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/try.h"

namespace gui::theme {

struct Preset {
    uint8_t style = 0;

    bool operator==(const Preset&) const = default;
};

struct Solid {
    uint8_t colour = 0;

    bool operator==(const Solid&) const = default;
};

struct Image {
    std::string path;

    bool operator==(const Image&) const = default;
};

using Wallpaper = std::variant<Preset, Solid, Image>;

// Reads "preset:N", "solid:N" or "image:/path".
std::optional<Wallpaper> parse_wallpaper(std::string_view text);

// The form that `parse_wallpaper` reads.
std::string to_text(const Wallpaper& wallpaper);

// The form for log lines, such as Preset(8).
std::string debug_text(const Wallpaper& wallpaper);

enum class Layout : uint8_t { TurkishQ, Us };

struct Resolution {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const Resolution&) const = default;
};

// Limits of the time zone, in minutes east of UTC.
constexpr int16_t MIN_TIMEZONE = -720;
constexpr int16_t MAX_TIMEZONE = 840;

// What an account chose for itself, by key, as desktop.conf writes the value. What it leaves absent is the machine's.
struct Look {
    std::map<std::string, std::string, std::less<>> values;

    bool operator==(const Look&) const = default;
};

// Whether a key is one that each account sets for itself: how the desktop looks and behaves for him. The others
// (sound, power, input, clock, display) are the machine's.
bool is_personal(std::string_view key);

// Each field is stored under its own name.
struct Prefs {
    bool dark = true;
    uint8_t accent = 0;
    Wallpaper wallpaper = Preset{8};
    std::optional<uint32_t> wallpaper_uid; // who chose the picture, which is read with that user's rights
    uint8_t wallpaper_dim = 0;
    uint8_t panel_opacity = 80;
    bool animations = true;
    bool shadows = true;
    bool night_light = false;
    uint8_t night_strength = 35;
    bool show_fps = true;
    bool vsync = true;
    bool parallel = true;
    uint8_t screen_off = 0; // Idle minutes until the screen goes black; 0 is never.
    bool clock_24h = true;
    bool clock_seconds = true;
    bool show_date = true;
    uint8_t dock_size = 1;
    bool dock_magnify = true;
    bool dock_running = true;
    std::string dock_add;    // Comma-separated ids of the apps that the user pinned.
    std::string dock_remove; // Those of the apps that the user took off the dock.
    bool desktop_icons = true;
    bool status_items = true;
    bool ui_sounds = true;
    uint8_t lid_action = 0;
    uint8_t power_button = 0;

    // Settings of the machine. While one is absent, its driver keeps its own default.
    bool muted = false;
    std::optional<uint8_t> volume;
    std::optional<uint8_t> brightness;
    std::optional<uint8_t> profile;
    std::optional<Layout> layout;
    std::optional<uint16_t> mouse_speed;
    std::optional<bool> left_handed;
    std::optional<int16_t> timezone;
    std::optional<Resolution> resolution;

    // What accounts chose for themselves, by uid, stored as "user.UID.dark" and so on. The fields above are the
    // machine's, which an account sees until it chooses for itself.
    std::map<uint32_t, Look> looks;

    // The preferences as that account sees them: its look over the machine's, and nothing of the other accounts'.
    Prefs seen_by(std::optional<uint32_t> uid) const;

    // The one way to change preferences: `change` acts on what `uid` sees. What it changes of his own settings is
    // kept as his, the rest as the machine's; with nobody, all of it is the machine's.
    void change_as(std::optional<uint32_t> uid, const std::function<void(Prefs&)>& change);

    // What one account chose for itself is forgotten, so that it sees the machine's again.
    void forget(uint32_t uid) { looks.erase(uid); }

    // Starts from the defaults and applies every line that it understands.
    static Prefs parse(std::string_view text);

    // The text of desktop.conf, which `parse` reads back as these settings, or why some setting cannot be written so.
    base::Result<std::string> serialize() const;

    // The defaults, except for the settings of the machine and the accounts' looks, which are kept.
    Prefs after_reset() const;

    bool operator==(const Prefs&) const = default;
};

struct Accent {
    std::string_view name;
    uint32_t colour;
};

constexpr std::array<Accent, 8> ACCENTS{{
    {"Mavi", 0xFF5FB4FF},
    {"Mor", 0xFFA27BFF},
    {"Pembe", 0xFFFF6FB1},
    {"Kırmızı", 0xFFFF6B6B},
    {"Turuncu", 0xFFFFA24D},
    {"Sarı", 0xFFF2C84B},
    {"Yeşil", 0xFF4FD18B},
    {"Turkuaz", 0xFF3CC9D6},
}};

// Colours are 0xAARRGGBB.
struct Theme {
    uint32_t accent;
    uint32_t window;
    uint32_t window_alt;
    uint32_t title_inactive;
    uint32_t title_active;
    uint32_t text;
    uint32_t text_dim;
    uint32_t surface;
    uint32_t outline;
    uint32_t surface_alt;
    uint32_t panel_glass;
    uint32_t dock_glass;
    bool dark;
    bool shadows;

    static Theme from(const Prefs& prefs);

    bool operator==(const Theme&) const = default;

    template <typename T>
    T pick(T when_dark, T when_light) const {
        return dark ? when_dark : when_light;
    }

    // A faint wash that stands out from the background: white in the dark theme, black in the light one.
    uint32_t veil(uint32_t alpha) const { return alpha << 24 | pick(0xFFFFFFu, 0u); }
};

} // namespace gui::theme
