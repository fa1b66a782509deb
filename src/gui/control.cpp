// The vocabulary of setting commands.
#include "gui/control.h"

#include <algorithm>
#include <array>

#include "base/key_value.h"
#include "base/number.h"
#include "base/text.h"

namespace gui::control {
namespace {

struct PrefKey {
    std::string_view key;
    Pref pref;
    std::string_view debug_text;
};

constexpr std::array<PrefKey, 30> PREF_KEYS{{
    {"dark", Pref::Dark, "Dark"},
    {"accent", Pref::Accent, "Accent"},
    {"panel_opacity", Pref::PanelOpacity, "PanelOpacity"},
    {"animations", Pref::Animations, "Animations"},
    {"shadows", Pref::Shadows, "Shadows"},
    {"wallpaper_dim", Pref::WallpaperDim, "WallpaperDim"},
    {"night_light", Pref::NightLight, "NightLight"},
    {"night_strength", Pref::NightStrength, "NightStrength"},
    {"show_fps", Pref::ShowFps, "ShowFps"},
    {"vsync", Pref::Vsync, "Vsync"},
    {"parallel", Pref::Parallel, "Parallel"},
    {"screen_off", Pref::ScreenOff, "ScreenOff"},
    {"brightness", Pref::Brightness, "Brightness"},
    {"resolution", Pref::Resolution, "Resolution"},
    {"volume", Pref::Volume, "Volume"},
    {"muted", Pref::Muted, "Muted"},
    {"ui_sounds", Pref::UiSounds, "UiSounds"},
    {"profile", Pref::Profile, "Profile"},
    {"lid_action", Pref::LidAction, "LidAction"},
    {"power_button", Pref::PowerButton, "PowerButton"},
    {"layout", Pref::Layout, "Layout"},
    {"mouse_speed", Pref::MouseSpeed, "MouseSpeed"},
    {"left_handed", Pref::LeftHanded, "LeftHanded"},
    {"clock_24h", Pref::Clock24, "Clock24"},
    {"clock_seconds", Pref::ClockSeconds, "ClockSeconds"},
    {"show_date", Pref::ShowDate, "ShowDate"},
    {"dock_size", Pref::DockSize, "DockSize"},
    {"dock_magnify", Pref::DockMagnify, "DockMagnify"},
    {"dock_running", Pref::DockRunning, "DockRunning"},
    {"status_items", Pref::StatusItems, "StatusItems"},
}};

// In the order of `Action`.
constexpr std::array<std::string_view, 9> ACTION_WORDS{
    "test_sound", "benchmark", "dhcp_renew", "logout", "reboot", "shutdown", "tz_minus", "tz_plus", "reset",
};

std::optional<Pref> pref_named(std::string_view key) {
    const auto row = std::ranges::find(PREF_KEYS, key, &PrefKey::key);
    return row != PREF_KEYS.end() ? std::optional{row->pref} : std::nullopt;
}

std::optional<Command> parse_action(std::string_view word) {
    const auto found = std::ranges::find(ACTION_WORDS, word);
    if (found == ACTION_WORDS.end())
        return std::nullopt;
    return static_cast<Action>(found - ACTION_WORDS.begin());
}

std::optional<Command> parse_wallpaper(std::string_view value) {
    // The value becomes a line of desktop.conf and of the query report, where a line break would forge another line,
    // and a space at the end, trimmed when it is read back, would name a file for which nobody's rights were checked.
    // desktop.conf's writer asks the same question, so a wallpaper taken here is one that the file can keep.
    if (!base::setting_line("wallpaper", value))
        return std::nullopt;

    return theme::parse_wallpaper(value);
}

std::optional<Command> parse_resolution(std::string_view value) {
    const auto sides = base::split_once(value, "x");
    if (!sides)
        return std::nullopt;

    const auto width = base::parse<int32_t>(sides->first);
    const auto height = base::parse<int32_t>(sides->second);
    if (!width || !height)
        return std::nullopt;

    const uint32_t packed = static_cast<uint32_t>(*width) << 16 | static_cast<uint32_t>(*height);
    return Change{Pref::Resolution, static_cast<int32_t>(packed)};
}

} // namespace

std::string_view debug_text(Pref pref) {
    return std::ranges::find(PREF_KEYS, pref, &PrefKey::pref)->debug_text;
}

std::optional<Command> parse(std::string_view key, std::string_view value) {
    if (key == "action")
        return parse_action(value);
    if (key == "release")
        return pref_named(value).transform([](Pref pref) { return Release{pref}; });
    if (key == "wallpaper")
        return parse_wallpaper(value);
    if (key == "resolution")
        return parse_resolution(value);
    if (key == "layout")
        return Change{Pref::Layout, value == "1" || value == "us"};

    const auto pref = pref_named(key);
    const auto number = base::parse<int32_t>(value);
    if (!pref || !number)
        return std::nullopt;
    return Change{*pref, *number};
}

} // namespace gui::control
