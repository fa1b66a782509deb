// Input routing, and what the pointer does. Input is polled: a button's edges are found by comparing two passes.
#include "gui/desktop.h"

namespace gui {
namespace {

constexpr uint32_t PRIMARY_BUTTON = 1;
constexpr uint32_t SECONDARY_BUTTON = 2;

// Small buttons react a little beyond their edge.
constexpr int32_t BUTTON_SLACK = 3;

// A dragged window snaps when the pointer is this close to an edge of the screen.
constexpr int32_t SNAP_DISTANCE = 5;

// A snapped window comes loose once it is dragged farther than this.
constexpr int32_t UNSNAP_DISTANCE = 8;

constexpr uint64_t DOUBLE_CLICK_MS = 450;

bool hits(const Rect& area, Point point) {
    return area.contains(point.x, point.y);
}

bool hits_button(const Rect& button, Point point) {
    return hits(button.inset(-BUTTON_SLACK), point);
}

bool hits_button(const std::optional<Rect>& button, Point point) {
    return button && hits_button(*button, point);
}

int32_t city_block_distance(Point from, Point to) {
    return std::max(from.x - to.x, to.x - from.x) + std::max(from.y - to.y, to.y - from.y);
}

std::optional<Side> snap_zone_at(Point point, Size screen) {
    if (point.y < SNAP_DISTANCE)
        return Side::Maximized;
    if (point.x < SNAP_DISTANCE)
        return Side::Left;
    if (point.x >= screen.w - SNAP_DISTANCE)
        return Side::Right;
    return std::nullopt;
}

} // namespace

void Desktop::handle_input() {
    const auto [point, buttons, wheel_steps] = system.poll_pointer();
    const bool moved = std::exchange(last_pointer, point) != point;
    const uint8_t changed = std::exchange(last_buttons, buttons) ^ buttons;
    const uint8_t pressed = changed & buttons;
    const uint8_t released = changed & ~buttons;

    if (login)
        return handle_login_input(pressed & PointerState::PRIMARY);

    if (moved)
        hover(point);
    if (pressed & PointerState::PRIMARY)
        primary_press(point);
    if (pressed & PointerState::SECONDARY)
        secondary_press(point);
    if (released & PointerState::PRIMARY)
        primary_release(point);
    if (wheel_steps != 0)
        wheel(point, wheel_steps);
    if (moved)
        pointer_moved(point);
    if (moved || changed || wheel_steps != 0)
        note_activity();

    while (const std::optional<KeyEvent> key = system.take_key()) {
        handle_key(*key);
        note_activity();
    }
}

void Desktop::handle_login_input(bool pressed) {
    bool changed = pressed && login->click(last_pointer, screen);
    while (const std::optional<KeyEvent> key = system.take_key())
        changed |= login->key(*key);

    if (changed)
        damage.add(login->card_area(screen));
    note_activity(); // The sign-in screen never blanks.
}

void Desktop::note_activity() {
    last_input_ms = system.uptime_ms();
    if (std::exchange(blanked, false))
        damage_screen();
}

void Desktop::hover(Point point) {
    if (menu) {
        const std::optional<size_t> item = menu->item_at(point);
        if (std::exchange(menu->hover, item) != item)
            damage.add(menu->rect);
    }

    const bool on_button = hits(launcher_button(), point);
    if (std::exchange(launcher_button_hover, on_button) != on_button)
        damage_panel();

    update_dock_hover();

    // The launcher is damaged when it renders the change.
    if (launcher)
        launcher->hover(point);
}

void Desktop::primary_press(Point point) {
    if (menu) {
        const std::optional<size_t> item = menu->item_at(point);
        const std::optional<MenuAction> chosen = item ? menu->items[*item].item_action : std::nullopt;
        close_menu();
        if (chosen)
            menu_action(*chosen);
        return;
    }

    if (const Window* kiosk = kiosk_window()) {
        press_target = kiosk->id;
        return kiosk->send_pointer(abi::EVENT_BUTTON_DOWN, point, PRIMARY_BUTTON);
    }

    if (press_on_shell(point))
        return;

    if (const Window* window = window_at(point))
        press_on_window(window->id, point);
    else
        desk_press(point);
}

// Returns whether the launcher, the panel or the dock took the press.
bool Desktop::press_on_shell(Point point) {
    if (hits(launcher_button(), point)) {
        is_launcher_open() ? close_launcher() : open_launcher();
        return true;
    }

    if (is_launcher_open()) {
        handle_launcher_outcome(launcher->click(point));
        return true;
    }

    for (uint8_t index = 0; index < DESKTOP_COUNT; ++index) {
        if (point.y < panel_height() && hits_button(desktop_buttons()[index], point)) {
            switch_desktop(index);
            return true;
        }
    }

    const std::optional<size_t> item = dock_item_at(point);
    if (item)
        dock_click(*item);
    return item.has_value();
}

void Desktop::press_on_window(WindowId id, Point point) {
    raise(id);

    const Window& window = windows.back();
    if (hits_button(window.close_button(), point)) {
        request_close(id);
    } else if (hits_button(window.minimize_button(), point)) {
        set_visible(id, false);
    } else if (hits_button(window.maximize_button(), point)) {
        toggle_maximize(id);
    } else if (hits(window.resize_handle(), point)) {
        resizing = Resizing{id, point, {window.client_w(), window.client_h()}};
    } else if (hits(window.title_bar(), point)) {
        drag = Drag{id, {point.x - window.x, point.y - window.y}, point};
    } else {
        press_target = id;
        window.send_pointer(abi::EVENT_BUTTON_DOWN, point, PRIMARY_BUTTON);
    }
}

void Desktop::secondary_press(Point point) {
    close_menu();
    if (kiosk_window() || is_launcher_open() || point.y < panel_height())
        return;

    if (const std::optional<size_t> item = dock_item_at(point))
        return open_dock_menu(point, dock[*item]);
    if (hits(dock_area(), point))
        return;

    if (const Window* window = window_at(point)) {
        if (hits(window->client(), point))
            return window->send_pointer(abi::EVENT_SECONDARY_DOWN, point, SECONDARY_BUTTON);
        return open_window_menu(point, *window);
    }

    select_desk(desk::at(desk, point));
    if (desk_selection)
        open_icon_menu(point, desk[*desk_selection]);
    else
        open_desktop_menu(point);
}

void Desktop::primary_release(Point point) {
    if (const auto ended = std::exchange(drag, std::nullopt); ended && snap_zone) {
        snap_window(ended->window, *snap_zone);
        set_snap_zone(std::nullopt);
    }

    if (const auto ended = std::exchange(resizing, std::nullopt)) {
        if (const Window* window = find_window(ended->window))
            window->send_resized();
    }

    if (const auto target = std::exchange(press_target, std::nullopt)) {
        if (const Window* window = find_window(*target))
            window->send_pointer(abi::EVENT_BUTTON_UP, point, PRIMARY_BUTTON);
    }
}

// The window whose client area shows at `point`.
const Window* Desktop::client_at(Point point) const {
    const Window* kiosk = kiosk_window();
    const Window* window = kiosk ? kiosk : window_at(point);
    return window && hits(window->client(), point) ? window : nullptr;
}

void Desktop::wheel(Point point, int32_t steps) {
    if (is_launcher_open() && launcher->footprint().contains(point.x, point.y)) {
        if (launcher->scroll(steps))
            damage.add(launcher->footprint());
        return;
    }
    if (const Window* window = client_at(point))
        window->send_pointer(abi::EVENT_WHEEL, point, 0, static_cast<uint32_t>(steps));
}

void Desktop::pointer_moved(Point point) {
    if (resizing) {
        resize_window(resizing->window, {resizing->client.w + point.x - resizing->start.x,
                                         resizing->client.h + point.y - resizing->start.y});
    } else if (drag) {
        continue_drag(point);
    } else if (const Window* window = press_target ? find_window(*press_target) : client_at(point)) {
        window->send_pointer(abi::EVENT_MOVE, point);
    }
}

void Desktop::continue_drag(Point point) {
    const Window& window = *find_window(drag->window);
    const auto corner = [&] { return Point{point.x - drag->grab.x, point.y - drag->grab.y}; };

    // A snapped window comes loose with the pointer at the same fraction of its title bar.
    if (window.restore && city_block_distance(drag->start, point) > UNSNAP_DISTANCE) {
        drag->grab.x = drag->grab.x * window.restore->w / std::max(window.client_w(), 1);
        unsnap_window(window.id, corner());
    }

    drag_window(window.id, corner());
    set_snap_zone(snap_zone_at(point, screen));
}

void Desktop::set_snap_zone(std::optional<Side> zone) {
    if (zone == snap_zone)
        return;

    if (snap_zone)
        damage.add(snap_preview);
    snap_zone = zone;
    if (zone) {
        snap_preview = snap_frame(*zone);
        damage.add(snap_preview);
    }
}

void Desktop::desk_press(Point point) {
    const std::optional<size_t> hit = desk::at(desk, point);
    select_desk(hit);
    if (!hit)
        return;

    const uint64_t now = system.uptime_ms();
    if (desk_last_click && desk_last_click->index == *hit && now - desk_last_click->time_ms < DOUBLE_CLICK_MS) {
        desk_last_click.reset();
        menu_action(menu::OpenPath{desk[*hit].path});
    } else {
        desk_last_click = DeskClick{*hit, now};
    }
}

void Desktop::select_desk(std::optional<size_t> selection) {
    if (selection == desk_selection)
        return;

    for (const std::optional<size_t> index : {desk_selection, selection}) {
        if (index)
            damage.add(desk[*index].rect);
    }
    desk_selection = selection;
}

} // namespace gui
