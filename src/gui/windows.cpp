// Window management: stacking, visibility, geometry, virtual desktops and kiosk mode.
#include <ranges>

#include "gui/desktop.h"
#include "log/log.h"

namespace gui {
namespace {

// New windows step down and to the right, and start over after a few.
constexpr int32_t CASCADE_STEP = 28;
constexpr size_t CASCADE_LENGTH = 8;

// So much of a window always stays on the screen, to be grabbed by.
constexpr int32_t MIN_VISIBLE_WIDTH = 80;

Point reachable(const Window& window, Point corner, Size screen) {
    return {keep_within(corner.x, MIN_VISIBLE_WIDTH - window.client_w(), screen.w - MIN_VISIBLE_WIDTH),
            keep_within(corner.y, panel_height(), screen.h - title_height())};
}

Rect restorable_geometry(const Window& window) {
    return {window.x, window.y, window.client_w(), window.client_h()};
}

int32_t tallest_client(Size screen) {
    return screen.h - panel_height() - title_height();
}

} // namespace

Window* Desktop::find_window(WindowId id) {
    const auto found = std::ranges::find(windows, id, &Window::id);
    return found != windows.end() ? &*found : nullptr;
}

const Window* Desktop::find_window(WindowId id) const {
    return const_cast<Desktop*>(this)->find_window(id);
}

const Window* Desktop::kiosk_window() const {
    const auto found =
        std::ranges::find_if(windows, [](const Window& window) { return window.visible && window.full_frame; });
    return found != windows.end() ? &*found : nullptr;
}

const Window* Desktop::active_window() const {
    if (const Window* kiosk = kiosk_window())
        return kiosk;

    for (const Window& window : windows | std::views::reverse) {
        if (window.visible)
            return &window;
    }
    return nullptr;
}

std::optional<WindowId> Desktop::active_id() const {
    const Window* active = active_window();
    return active ? std::optional{active->id} : std::nullopt;
}

const Window* Desktop::window_at(Point point) const {
    for (const Window& window : windows | std::views::reverse) {
        if (window.visible && window.frame().contains(point.x, point.y))
            return &window;
    }
    return nullptr;
}

std::optional<size_t> Desktop::visible_from(const Rect& clip) const {
    for (size_t index = windows.size(); index-- > 0;) {
        if (windows[index].visible && encloses(windows[index].opaque_interior(), clip))
            return index;
    }
    return std::nullopt;
}

std::optional<std::string> Desktop::app_of(const Window& window) const {
    if (auto started = system.app_started_as(window.owner))
        return started;

    const auto catalog = system.catalog();
    const apps::App* app = catalog->titled(window.title);
    return app ? std::optional{app->id} : std::nullopt;
}

std::string Desktop::name_of(const Window& window) const {
    const auto catalog = system.catalog();
    const apps::App* app = catalog->get(app_of(window).value_or(""));
    return app ? app->name : window.title;
}

void Desktop::send_to_app(WindowId id, const app::Event& event) const {
    if (const Window* window = find_window(id))
        window->send(event);
}

// The common end of every operation that changes which windows there are, or which of them is seen or on top.
void Desktop::windows_changed(std::optional<WindowId> previously_active) {
    // The focus shows in the shadow and the resize grip as well as in the title bar.
    if (const std::optional<WindowId> active = active_id(); active != previously_active) {
        for (const Window& window : windows) {
            if (window.id == active || window.id == previously_active)
                damage.add(window.footprint());
        }
    }

    if (switcher)
        damage_screen();
    relayout_dock();
    damage_panel();
    system.claim_keyboard();
}

WindowId Desktop::add_window(Window window) {
    const auto previously_active = active_id();
    const Rect frame = window.frame();
    const int32_t cascade = static_cast<int32_t>(windows.size() % CASCADE_LENGTH) * CASCADE_STEP;

    // End above the dock if the window fits there at all.
    const int32_t above_dock = dock_background().y - scaled(8);
    const int32_t bottom_limit = panel_height() + frame.h <= above_dock ? above_dock : screen.h;

    window.id = next_window_id++;
    window.desktop = current_desktop;
    window.x = keep_within(screen.w / 2 - frame.w / 2 + cascade - 80, 0, screen.w - frame.w);
    window.y = keep_within(screen.h / 2 - frame.h / 2 + cascade - 60, panel_height(), bottom_limit - frame.h);
    damage.add(window.footprint());

    const WindowId id = windows.emplace_back(std::move(window)).id;
    windows_changed(previously_active);
    return id;
}

void Desktop::remove_window(WindowId id) {
    const Window* window = find_window(id);
    if (!window)
        return;

    const auto previously_active = active_id();
    damage.add(window->footprint());
    if (window->channel)
        window->channel->close();
    std::erase_if(windows, [&](const Window& each) { return each.id == id; });

    if (drag && drag->window == id) {
        drag.reset();
        set_snap_zone(std::nullopt);
    }
    if (resizing && resizing->window == id)
        resizing.reset();
    if (press_target == id)
        press_target.reset();
    windows_changed(previously_active);
}

void Desktop::raise(WindowId id) {
    const auto window = std::ranges::find(windows, id, &Window::id);
    if (window == windows.end())
        return;

    const auto previously_active = active_id();
    std::rotate(window, window + 1, windows.end());
    if (previously_active == id)
        system.claim_keyboard();
    else
        windows_changed(previously_active);
}

void Desktop::set_visible(WindowId id, bool visible) {
    const auto window = std::ranges::find(windows, id, &Window::id);
    if (window == windows.end())
        return;

    if (visible && !window->full_frame)
        switch_desktop(window->desktop);

    // A minimised window does not come back with its desktop, so it also loses its dot in the panel.
    if (std::exchange(window->parked, false))
        damage_panel();
    if (window->visible == visible)
        return;

    const auto previously_active = active_id();
    window->visible = visible;
    damage.add(window->footprint());
    if (visible)
        std::rotate(window, window + 1, windows.end());
    windows_changed(previously_active);
}

void Desktop::bring_forward(WindowId id) {
    set_visible(id, true);
    raise(id);
}

void Desktop::request_close(WindowId id) {
    send_to_app(id, {abi::EVENT_CLOSE});
    set_visible(id, false);
}

void Desktop::present(Window& window, Image block, int32_t x, int32_t y) {
    const Rect whole{0, 0, block.width, block.height};
    if (block.pixels.size() == window.pixels.pixels.size())
        window.pixels = std::move(block);
    else
        Canvas::over(window.pixels).blit(block, whole, x, y);

    if (window.visible)
        damage.add(whole.offset(window.client().x + x, window.client().y + y));
}

void Desktop::move_window(Window& window, Point corner) {
    if (corner == Point{window.x, window.y})
        return;

    damage.add(window.footprint());
    window.x = corner.x;
    window.y = corner.y;
    damage.add(window.footprint());
}

void Desktop::drag_window(WindowId id, Point corner) {
    if (Window* window = find_window(id))
        move_window(*window, reachable(*window, corner, screen));
}

// Gives the window a client of another size, all in one colour. Without the memory for it, nothing changes.
bool Desktop::replace_client(Window& window, Size size, uint32_t colour) {
    std::optional<Image> client = try_image(size.w, size.h);
    if (!client)
        return false;

    std::ranges::fill(client->pixels, colour & gfx::pixel::RGB_MASK);
    window.pixels = std::move(*client);
    return true;
}

void Desktop::resize_window(WindowId id, Size client) {
    Window* window = find_window(id);
    if (!window)
        return;

    const Rect old_area{0, 0, window->client_w(), window->client_h()};
    const Rect new_area{0, 0, keep_within(client.w, scaled(240), screen.w),
                        keep_within(client.h, scaled(120), tallest_client(screen))};
    std::optional<Image> resized = new_area != old_area ? try_image(new_area.w, new_area.h) : std::nullopt;
    if (!resized)
        return;

    // The old picture stands in until the program has drawn for the new size.
    Canvas canvas = Canvas::over(*resized);
    canvas.fill(new_area, theme.window);
    canvas.blit(window->pixels, old_area, 0, 0);

    damage.add(window->footprint());
    window->pixels = std::move(*resized);
    move_window(*window, reachable(*window, {window->x, window->y}, screen));
    damage.add(window->footprint());
}

Rect Desktop::snap_frame(Side side) const {
    const int32_t left = side == Side::Right ? screen.w / 2 : 0;
    const int32_t right = side == Side::Left ? screen.w / 2 : screen.w;
    const int32_t bottom = dock_background().y - scaled(6);
    return {left, panel_height(), right - left, bottom - panel_height()};
}

void Desktop::snap_window(WindowId id, Side side) {
    Window* window = find_window(id);
    if (!window || window->full_frame)
        return;

    if (!window->restore)
        window->restore = restorable_geometry(*window);
    window->snap = side;

    const Rect frame = snap_frame(side);
    resize_window(id, {frame.w, frame.h - title_height()});
    move_window(*window, {frame.x, frame.y});
    window->send_resized();
}

void Desktop::unsnap_window(WindowId id, std::optional<Point> corner) {
    Window* window = find_window(id);
    if (!window || !window->restore || window->full_frame)
        return;

    const Rect saved = *std::exchange(window->restore, std::nullopt);
    window->snap.reset();
    resize_window(id, {saved.w, saved.h});

    // The screen may have shrunk since the geometry was saved.
    move_window(*window, reachable(*window, corner.value_or(Point{saved.x, saved.y}), screen));
    window->send_resized();
}

void Desktop::toggle_maximize(WindowId id) {
    const Window* window = find_window(id);
    if (!window)
        return;

    if (window->snap == Side::Maximized || (!window->snap && window->restore))
        unsnap_window(id);
    else
        snap_window(id, Side::Maximized);
}

// Drops whatever the pointer or the keyboard was in the middle of. The caller damages the screen.
void Desktop::end_gestures() {
    // A resize that is cut short has changed the client all the same.
    if (const Window* resized = resizing ? find_window(resizing->window) : nullptr)
        resized->send_resized();

    drag.reset();
    resizing.reset();
    press_target.reset();
    switcher.reset();
    snap_zone.reset();
}

void Desktop::switch_desktop(uint8_t target) {
    if (target >= DESKTOP_COUNT || target == current_desktop)
        return;

    end_gestures();
    for (Window& window : windows) {
        const bool leaves = window.desktop == current_desktop && window.visible;
        const bool returns = window.desktop == target && window.parked;
        if (!window.full_frame && (leaves || returns)) {
            window.visible = returns;
            window.parked = leaves;
        }
    }

    current_desktop = target;
    log::serial("gui: desktop {}\n", target + 1);
    windows_changed(active_id());
    damage_screen();
}

void Desktop::move_to_desktop(WindowId id, uint8_t target) {
    Window* window = find_window(id);
    if (!window || target >= DESKTOP_COUNT || window->desktop == target)
        return;

    const auto previously_active = active_id();
    window->desktop = target;
    if (target != current_desktop && window->visible) {
        window->visible = false;
        window->parked = true;
        damage.add(window->footprint());
    }
    windows_changed(previously_active);
}

bool Desktop::set_kiosk(WindowId id, bool on) {
    Window* window = find_window(id);
    if (!window || window->full_frame == on)
        return window != nullptr;

    const Rect before = restorable_geometry(*window);
    const Rect saved = window->restore.value_or(Rect{0, panel_height(), 640, 480});
    const Rect after =
        on ? screen_rect()
           : Rect{saved.x, saved.y, std::min(saved.w, screen.w), std::min(saved.h, tallest_client(screen))};
    if (!replace_client(*window, {after.w, after.h}, on ? BLACK : theme.window))
        return false;

    window->full_frame = on;
    window->snap.reset();
    window->restore = on ? std::optional{before} : std::nullopt;
    move_window(*window, {after.x, after.y});
    if (on) {
        window->visible = true;
        window->parked = false;
        end_interactions();
    } else {
        window->desktop = current_desktop;
        drag_window(id, {after.x, after.y}); // The screen may have shrunk meanwhile.
    }

    log::serial("gui: window {} kiosk {}\n", id, on ? "on" : "off");
    window->send_resized();
    windows_changed(active_id());
    damage_screen();
    return true;
}

void Desktop::fit_to_screen(Window& window) {
    if (window.full_frame) {
        replace_client(window, screen, BLACK);
        window.send_resized();
        return;
    }

    // A window larger than the new screen would hang off it with its buttons out of reach.
    const Size fitting{std::min(window.client_w(), screen.w), std::min(window.client_h(), tallest_client(screen))};
    if (fitting != Size{window.client_w(), window.client_h()}) {
        resize_window(window.id, fitting);
        window.send_resized();
    }

    const Rect frame = window.frame();
    window.x = keep_within(frame.x, 0, screen.w - frame.w);
    window.y = keep_within(frame.y, panel_height(), screen.h - frame.h);
}

} // namespace gui
