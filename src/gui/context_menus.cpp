// What the four context menus hold.
#include "base/format.h"
#include "gui/desktop.h"

namespace gui {

using menu::Item;

void Desktop::open_desktop_menu(Point point) {
    std::vector<Item> items;
    if (const std::optional<Session> session = system.session()) {
        items.push_back({"Yeni klasör", menu::NewFolder{}});
        items.push_back({"Burada terminal aç", menu::TerminalHere{desk::folder(session->home)}});
        items.push_back(Item::separator());
    }

    items.push_back({"Duvar kağıdını değiştir…", menu::WallpaperSettings{}});
    items.push_back({"Ekran ayarları…", menu::DisplaySettings{}});
    items.push_back({prefs().desktop_icons ? "Masaüstü simgelerini gizle" : "Masaüstü simgelerini göster",
                     menu::ToggleDesktopIcons{}});
    open_menu(point, std::move(items));
}

void Desktop::open_icon_menu(Point point, const desk::Entry& entry) {
    std::vector<Item> items;
    items.push_back({"Aç", menu::OpenPath{entry.path}});
    if (entry.is_dir)
        items.push_back({"Burada terminal aç", menu::TerminalHere{entry.path}});

    items.push_back(Item::separator());
    items.push_back({"Çöp kutusuna taşı", menu::Trash{entry.path}});
    open_menu(point, std::move(items));
}

void Desktop::open_window_menu(Point point, const Window& window) {
    static constexpr std::array<std::pair<const char*, Side>, 3> SIDES{{
        {"Büyüt", Side::Maximized},
        {"Sol yarıya yasla", Side::Left},
        {"Sağ yarıya yasla", Side::Right},
    }};

    std::vector<Item> items;
    if (window.snap || window.restore)
        items.push_back({"Eski boyutuna döndür", menu::Restore{window.id}});
    for (const auto& [label, side] : SIDES) {
        if (window.snap != side)
            items.push_back({label, menu::Snap{window.id, side}});
    }

    items.push_back(Item::separator());
    for (uint8_t index = 0; index < DESKTOP_COUNT; ++index) {
        if (index != window.desktop)
            items.push_back({base::format("Masaüstü {}'ye taşı", index + 1), menu::MoveToDesktop{window.id, index}});
    }

    items.push_back(Item::separator());
    items.push_back({"Kapat", menu::CloseWindow{window.id}});
    open_menu(point, std::move(items));
}

static std::vector<Item> app_entries(const DockItem& item, const apps::Catalog& catalog, const theme::Prefs& prefs) {
    const std::string& id = *item.app;
    const apps::App* app = catalog.get(id);

    std::vector<Item> items;
    if (app) {
        for (const apps::AppAction& action : app->actions)
            items.push_back({action.label, menu::AppAction{id, action.arguments}});
    }
    if (items.empty() && !(app && app->single))
        items.push_back({"Yeni pencere", menu::AppAction{id, {}}});
    if (!items.empty())
        items.push_back(Item::separator());

    items.push_back({item.running ? "Göster" : "Aç", menu::Open{id}});
    if (item.running)
        items.push_back({"Kapat", menu::CloseApp{id}});

    if (std::ranges::contains(catalog.pinned(prefs.dock_add, prefs.dock_remove), app))
        items.push_back({"Dock'tan kaldır", menu::Unpin{id}});
    else
        items.push_back({"Dock'ta tut", menu::Pin{id}});
    return items;
}

void Desktop::open_dock_menu(Point point, const DockItem& item) {
    std::vector<Item> items;
    if (item.app)
        items = app_entries(item, *system.catalog(), prefs());
    else
        items.push_back({"Kapat", menu::CloseWindow{*item.window}});

    items.push_back(Item::separator());
    items.push_back({"Dock ayarları…", menu::DockSettings{}});
    open_menu(point, std::move(items));

    // This menu stands above its item rather than at the pointer.
    Rect& rect = menu->rect;
    rect.x = keep_within(item.rect.x + item.rect.w / 2 - rect.w / 2, 4, screen.w - rect.w - 4);
    rect.y = std::max(dock_area().y - rect.h - scaled(10), 4);
    damage.add(menu->footprint());
}

} // namespace gui
