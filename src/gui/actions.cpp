// What the desktop does on the user's behalf: its numbered actions, the entries of menus, and the launcher's targets.
#include <ranges>

#include "base/scope.h"
#include "gui/desktop.h"
#include "log/log.h"

namespace gui {
namespace {

constexpr int32_t TIMEZONE_STEP_MINUTES = 30;

} // namespace

void Desktop::action(control::Action action) {
    using enum control::Action;

    switch (action) {
    case Logout:
        remove_all_windows();
        system.end_session();
        break;
    case TzMinus: step_timezone(-TIMEZONE_STEP_MINUTES); break;
    case TzPlus: step_timezone(TIMEZONE_STEP_MINUTES); break;
    case Reset: reset_prefs(); break;
    case TestSound:
    case Benchmark:
    case DhcpRenew:
    case Reboot:
    case Shutdown: system.start_action(action); break;
    }
}

// Hiding would not do at the end of a session: the next user could show a window again and work with its owner's
// rights. The programs read close requests from now on.
void Desktop::remove_all_windows() {
    while (!windows.empty())
        remove_window(windows.back().id);
}

void Desktop::menu_action(const MenuAction& action) {
    using namespace menu;

    const auto open_settings = [&](const char* page) { start_app("settings", {page}); };
    const auto run = base::Overloaded{
        [&](const NewFolder&) {
            system.start_new_folder();
            desk_scan_ms.reset();
        },
        [&](const TerminalHere& here) { start_app("terminal", {"-d", here.folder}); },
        [&](const WallpaperSettings&) { open_settings("Duvar kağıdı"); },
        [&](const DisplaySettings&) { open_settings("Ekran"); },
        [&](const DockSettings&) { open_settings("Dock ve panel"); },
        [&](const AppAction& entry) {
            if (entry.arguments.empty())
                launch(entry.app, true);
            else
                start_app(entry.app, entry.arguments);
        },
        [&](const Open& open) { launch(open.app, false); },
        [&](const CloseApp& close) { close_app_windows(close.app); },
        [&](const CloseWindow& close) { request_close(close.window); },
        [&](const Snap& snap) { snap_window(snap.window, snap.side); },
        [&](const Restore& restore) { unsnap_window(restore.window); },
        [&](const MoveToDesktop& move) { move_to_desktop(move.window, move.desktop); },
        [&](const Pin& pin) { set_dock_pin(pin.app, true); },
        [&](const Unpin& unpin) { set_dock_pin(unpin.app, false); },
        [&](const OpenPath& open) {
            start_app(std::string{desk::opener(open.path, system.is_directory(open.path))}, {open.path});
        },
        [&](const Trash& trash) {
            system.start_trashing(trash.path);
            desk_scan_ms.reset();
        },
        [&](const ToggleDesktopIcons&) {
            change_prefs([](auto& prefs) { prefs.desktop_icons = !prefs.desktop_icons; });
        },
    };
    std::visit(run, action);
}

void Desktop::launch(const std::string& app, bool new_instance) {
    const auto catalog = system.catalog();
    const apps::App* entry = catalog->get(app);

    if (!new_instance || (entry && entry->single)) {
        for (const Window& window : windows | std::views::reverse) {
            if (app_of(window) == app)
                return bring_forward(window.id);
        }
    }
    start_app(app, {});
}

void Desktop::close_app_windows(const std::string& app) {
    // Hiding a window leaves the stacking order alone.
    for (const Window& window : windows | std::views::reverse) {
        if (app_of(window) == app)
            request_close(window.id);
    }
}

void Desktop::open_menu(Point corner, std::vector<menu::Item> items) {
    close_menu();
    menu.emplace(corner, std::move(items), screen);
    damage.add(menu->footprint());
    damage.add(dock_label()); // It makes way for a menu.
}

void Desktop::close_menu() {
    if (!menu)
        return;

    damage.add(menu->footprint());
    damage.add(dock_label());
    menu.reset();
}

void Desktop::open_launcher() {
    system.start_catalog_reload();

    if (launcher)
        damage.add(launcher->footprint());
    launcher.emplace(system.uptime_ms(), prefs().animations, system.catalog()->installed(), screen.h);
    render_launcher(*launcher);

    damage.add(launcher->footprint());
    damage_panel();
    log::serial("gui: launcher opened\n");
}

void Desktop::close_launcher() {
    if (launcher)
        launcher->close(system.uptime_ms());
    damage_panel();
}

// A change of its content damages the launcher when it is rendered.
void Desktop::handle_launcher_outcome(const launcher::Outcome& outcome) {
    if (const auto* target = std::get_if<launcher::Target>(&outcome))
        run_launcher_target(*target);
    else if (std::get<launcher::Reply>(outcome) == launcher::Reply::Close)
        close_launcher();
}

void Desktop::run_launcher_target(const launcher::Target& target) {
    close_launcher();
    if (const auto* app = std::get_if<std::string>(&target))
        launch(*app, true);
    else
        action(std::get<control::Action>(target));
}

} // namespace gui
