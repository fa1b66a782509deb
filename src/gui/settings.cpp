// Setting commands: storing a preference, and everything that has to follow from it.
#include "base/scope.h"
#include "gui/desktop.h"
#include "log/log.h"

namespace gui {
namespace {

using control::Pref;

constexpr uint32_t CLICK_HERTZ = 880;
constexpr uint32_t CLICK_MS = 60;

// Puts the value into the record, brought into the range that commands allow.
void store(theme::Prefs& prefs, Pref pref, int32_t value) {
    const bool flag = value != 0;

    switch (pref) {
    case Pref::Dark: prefs.dark = flag; break;
    case Pref::Accent: prefs.accent = static_cast<uint8_t>(value); break;
    case Pref::PanelOpacity: prefs.panel_opacity = std::clamp(value, 30, 100); break;
    case Pref::Animations: prefs.animations = flag; break;
    case Pref::Shadows: prefs.shadows = flag; break;
    case Pref::WallpaperDim: prefs.wallpaper_dim = std::clamp(value, 0, 80); break;
    case Pref::NightLight: prefs.night_light = flag; break;
    case Pref::NightStrength: prefs.night_strength = std::clamp(value, 10, 80); break;
    case Pref::ShowFps: prefs.show_fps = flag; break;
    case Pref::Vsync: prefs.vsync = flag; break;
    case Pref::Parallel: prefs.parallel = flag; break;
    case Pref::ScreenOff: prefs.screen_off = std::clamp(value, 0, 240); break;
    case Pref::Brightness: prefs.brightness = std::clamp(value, 5, 100); break;
    case Pref::Resolution: break; // Stored once the mode has been set.
    case Pref::Volume:
        prefs.volume = std::clamp(value, 0, 100);
        prefs.muted = false;
        break;
    case Pref::Muted: prefs.muted = flag; break;
    case Pref::UiSounds: prefs.ui_sounds = flag; break;
    case Pref::Profile: prefs.profile = std::clamp(value, 0, 2); break;
    case Pref::LidAction: prefs.lid_action = std::clamp(value, 0, 2); break;
    case Pref::PowerButton: prefs.power_button = value > 0; break;
    case Pref::Layout: prefs.layout = flag ? theme::Layout::Us : theme::Layout::TurkishQ; break;
    case Pref::MouseSpeed: prefs.mouse_speed = std::clamp(value, 20, 400); break;
    case Pref::LeftHanded: prefs.left_handed = flag; break;
    case Pref::Clock24: prefs.clock_24h = flag; break;
    case Pref::ClockSeconds: prefs.clock_seconds = flag; break;
    case Pref::ShowDate: prefs.show_date = flag; break;
    case Pref::DockSize: prefs.dock_size = std::clamp(value, 0, 2); break;
    case Pref::DockMagnify: prefs.dock_magnify = flag; break;
    case Pref::DockRunning: prefs.dock_running = flag; break;
    case Pref::StatusItems: prefs.status_items = flag; break;
    }
}

} // namespace

void Desktop::apply(const control::Command& command, uint32_t uid) {
    std::visit(base::Overloaded{
                   [&](const control::Change& change) { set_pref(change.pref, change.value, uid); },
                   [&](const theme::Wallpaper& choice) { set_wallpaper(choice, uid); },
                   [&](control::Action wanted) { action(wanted); },
                   [&](const control::Release& release) { slider_released(release.pref); },
               },
               command);
}

void Desktop::set_pref(Pref pref, int32_t value, uint32_t uid) {
    // The area of the dock depends on its size, so the old one can be known only now.
    if (pref == Pref::DockSize)
        damage.add(dock_area());

    // Remember the volume to come back to.
    const uint32_t volume = system.volume();
    change_prefs([&](auto& prefs) {
        if (pref == Pref::Muted && value != 0 && !prefs.volume)
            prefs.volume = volume;
        store(prefs, pref, value);
    });

    switch (pref) {
    case Pref::Dark:
    case Pref::Accent:
    case Pref::PanelOpacity:
    case Pref::Shadows:
    case Pref::NightLight:
    case Pref::NightStrength: appearance_changed(); break;
    case Pref::ShowFps:
    case Pref::Clock24:
    case Pref::ClockSeconds:
    case Pref::ShowDate:
    case Pref::StatusItems: rebuild_panel_texts(); break;
    case Pref::DockSize:
    case Pref::DockMagnify:
    case Pref::DockRunning: relayout_dock(); break;
    case Pref::Parallel: PARALLEL = prefs().parallel; break;
    case Pref::Resolution:
        if (const auto packed = static_cast<uint32_t>(value); Size(packed >> 16, packed & 0xFFFF) != screen)
            pending_mode = theme::Resolution{packed >> 16, packed & 0xFFFF};
        break;
    case Pref::Brightness: break; // Too slow for every step of the slider.
    default: system.apply(pref, prefs()); break;
    }

    log::for_user(uid, "prefs: {} = {}\n", control::debug_text(pref), value);
}

void Desktop::set_wallpaper(const theme::Wallpaper& choice, uint32_t uid) {
    if (choice == seen().wallpaper)
        return;

    const std::optional<uint32_t> chooser =
        std::holds_alternative<theme::Image>(choice) ? std::optional{uid} : std::nullopt;
    change_prefs([&](auto& prefs) {
        prefs.wallpaper = choice;
        prefs.wallpaper_uid = chooser;
    });
    reload_wallpaper();
    log::for_user(uid, "prefs: wallpaper {}\n", theme::debug_text(choice));
}

void Desktop::slider_released(Pref pref) {
    if (pref == Pref::Volume && prefs().ui_sounds)
        system.sound(CLICK_HERTZ, CLICK_MS);
    else if (pref == Pref::Brightness)
        system.apply(pref, prefs());
    else if (pref == Pref::WallpaperDim)
        reload_wallpaper();
}

void Desktop::step_timezone(int32_t minutes) {
    const auto offset = static_cast<int16_t>(
        std::clamp<int64_t>(system.time_offset_minutes() + minutes, theme::MIN_TIMEZONE, theme::MAX_TIMEZONE));
    change_prefs([&](auto& prefs) { prefs.timezone = offset; });
    system.set_time_offset_minutes(offset);
    rebuild_panel_texts();
}

// Whoever is signed in forgets what he chose for himself; with nobody, the machine's look and behaviour go back to
// their defaults. The other accounts' choices stay, and so do the machine's sound, power, input, clock and display.
void Desktop::reset_prefs() {
    if (viewer)
        kept.forget(*viewer);
    else
        kept = kept.after_reset();
    seen_ = kept.seen_by(viewer);
    system.save(kept);

    theme = theme::Theme::from(seen());
    PARALLEL = prefs().parallel;
    for (const Pref pref : {Pref::Vsync, Pref::LidAction, Pref::PowerButton})
        system.apply(pref, prefs());
    reload_wallpaper();
    relayout_dock();
    rebuild_panel_texts();
}

void Desktop::change_prefs(const std::function<void(theme::Prefs&)>& change) {
    kept.change_as(viewer, change);
    seen_ = kept.seen_by(viewer);
    system.save(kept);
}

// The theme or the backdrop is not what it was, so everything has to be drawn again.
void Desktop::appearance_changed() {
    theme = theme::Theme::from(seen());
    if (launcher)
        launcher->invalidate();
    damage_screen();
}

void Desktop::see_as(std::optional<uint32_t> uid) {
    if (uid == viewer)
        return;

    const theme::Prefs before = seen();
    viewer = uid;
    seen_ = kept.seen_by(viewer);
    const theme::Prefs& after = seen();
    appearance_changed();
    if (before.wallpaper != after.wallpaper || before.wallpaper_uid != after.wallpaper_uid ||
        before.wallpaper_dim != after.wallpaper_dim)
        reload_wallpaper();
    relayout_dock();
    rebuild_panel_texts();
}

} // namespace gui
