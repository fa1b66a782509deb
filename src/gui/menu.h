// The context menu: a frosted list of entries, each of which carries what choosing it does.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/apps.h"
#include "gui/theme.h"
#include "gui/window.h"

namespace gui {
namespace menu {

// clang-format off
struct NewFolder {};
struct TerminalHere { std::string folder; };
struct WallpaperSettings {};
struct DisplaySettings {};
struct DockSettings {};
struct AppAction { std::string app; apps::Arguments arguments; };
struct Open { std::string app; };
struct CloseApp { std::string app; };
struct CloseWindow { WindowId window; };
struct Snap { WindowId window; Side side; };
struct Restore { WindowId window; };
struct MoveToDesktop { WindowId window; uint8_t desktop; };
struct Pin { std::string app; };
struct Unpin { std::string app; };
struct OpenPath { std::string path; };
struct Trash { std::string path; };
struct ToggleDesktopIcons {};
// clang-format on

} // namespace menu

using MenuAction = std::variant<menu::NewFolder, menu::TerminalHere, menu::WallpaperSettings, menu::DisplaySettings,
                                menu::DockSettings, menu::AppAction, menu::Open, menu::CloseApp, menu::CloseWindow,
                                menu::Snap, menu::Restore, menu::MoveToDesktop, menu::Pin, menu::Unpin, menu::OpenPath,
                                menu::Trash, menu::ToggleDesktopIcons>;

namespace menu {

struct Item {
    std::string label;

    // Without an action the item is a separator.
    std::optional<MenuAction> item_action;

    static Item separator() { return {}; }
};

struct Menu {
    // Opens at `corner`, or above it where there is no room below, and stays on the screen.
    Menu(Point corner, std::vector<Item> entries, Size screen);

    // One rectangle for each item.
    std::vector<Rect> rows() const;

    // The entry that a click at `point` would choose.
    std::optional<size_t> item_at(Point point) const;

    // The menu and its shadow.
    Rect footprint() const { return rect.inset(-scaled(24)); }

    void draw(Canvas& canvas, const theme::Theme& theme, const Image& backdrop) const;

    std::optional<size_t> hover;
    std::vector<Item> items;
    Rect rect;
};

} // namespace menu
} // namespace gui
