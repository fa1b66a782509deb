// Setting commands: the key and value that a program passes to the desktop, as a typed command.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "gui/theme.h"

namespace gui::control {

enum class Pref : uint8_t {
    Dark,
    Accent,
    PanelOpacity,
    Animations,
    Shadows,
    WallpaperDim,
    NightLight,
    NightStrength,
    ShowFps,
    Vsync,
    Parallel,
    ScreenOff,
    Brightness,
    Resolution,
    Volume,
    Muted,
    UiSounds,
    Profile,
    LidAction,
    PowerButton,
    Layout,
    MouseSpeed,
    LeftHanded,
    Clock24,
    ClockSeconds,
    ShowDate,
    DockSize,
    DockMagnify,
    DockRunning,
    StatusItems,
};

// The name of the enumerator, for the log.
std::string_view debug_text(Pref pref);

enum class Action : uint8_t { TestSound, Benchmark, DhcpRenew, Logout, Reboot, Shutdown, TzMinus, TzPlus, Reset };

// Changes one preference. A resolution is packed as width << 16 | height.
struct Change {
    Pref pref;
    int32_t value;

    bool operator==(const Change&) const = default;
};

// The user let go of a slider, so work that is too slow for each of its steps is due.
struct Release {
    Pref pref;

    bool operator==(const Release&) const = default;
};

using Command = std::variant<Change, theme::Wallpaper, Action, Release>;

// Nothing is trimmed or folded: keys and values must match byte for byte.
std::optional<Command> parse(std::string_view key, std::string_view value);

} // namespace gui::control
