// The dock: which items it has, where they lie as they zoom, and what clicking and pinning do.
#include "base/math.h"
#include "base/text.h"
#include "gui/desktop.h"

namespace gui {
namespace {

constexpr std::array<int32_t, 3> ICON_SIZES{42, 52, 64};

// How much a fully zoomed icon grows.
constexpr int32_t GROWTH_PERCENT = 45;

// A step of the zoom covers elapsed / (elapsed + EASING_MS) of the way that is left.
constexpr int32_t EASING_MS = 45;
constexpr uint64_t LONGEST_STEP_MS = 60;

int32_t inset() {
    return scaled(10);
}

int32_t bottom_margin() {
    return scaled(12);
}

// `list` without `app`, or with it at the end.
std::string rewritten(std::string_view list, std::string_view app, bool with_app) {
    std::vector<std::string_view> ids = apps::id_list(list);
    std::erase(ids, app);
    if (with_app)
        ids.push_back(app);
    return base::join(ids, ",");
}

} // namespace

int32_t dock_zoom_target(const DockItem& item, int32_t pointer_x, int32_t icon_size, bool magnify) {
    if (!magnify)
        return 0;

    const int32_t centre = item.rect.x + item.rect.w / 2;
    const int32_t distance = std::max(pointer_x - centre, centre - pointer_x);
    return std::max(DockItem::FULL_ZOOM - distance * DockItem::FULL_ZOOM / (2 * icon_size), 0);
}

int32_t Desktop::dock_icon_size() const {
    const int32_t size = ICON_SIZES[std::min<size_t>(prefs().dock_size, ICON_SIZES.size() - 1)];
    return sized(size, size * 4 / 3);
}

int32_t Desktop::zoomed_size(int32_t zoom) const {
    const int32_t size = dock_icon_size();
    return prefs().dock_magnify ? size + zoom * (size * GROWTH_PERCENT / 100) / DockItem::FULL_ZOOM : size;
}

int32_t Desktop::zoom_target(const DockItem& item) const {
    const int32_t size = dock_icon_size();
    const int32_t target =
        dock_zoom_target(item, last_pointer.x, size, prefs().dock_magnify && pointer_in_dock && !login);

    // Zooming moves the icons, which moves their targets. Chasing the last pixel of that would never end.
    const int32_t one_pixel = base::div_ceil(DockItem::FULL_ZOOM, 2 * size);
    const bool near_enough = target != 0 && std::max(target - item.zoom, item.zoom - target) <= one_pixel;
    return near_enough ? item.zoom : target;
}

Rect Desktop::dock_background() const {
    const int32_t left = dock.empty() ? screen.w / 2 : dock.front().rect.x;
    const int32_t right = dock.empty() ? screen.w / 2 : dock.back().rect.right();
    const int32_t top = screen.h - bottom_margin() - inset() - dock_icon_size();
    return Rect{left, top, right - left, dock_icon_size()}.inset(-inset());
}

Rect Desktop::dock_label() const {
    if (!dock_hover)
        return {};

    const DockItem& item = dock[*dock_hover];
    const Font& font = fonts().small;
    const int32_t text_width = font.measure(item.label);
    const int32_t padding = scaled(10);
    const int32_t width = text_width + 2 * padding;
    return {keep_within(item.rect.x + item.rect.w / 2 - text_width / 2 - padding, 4, screen.w - width - 4),
            item.rect.y - font.line_height() - 2 * padding, width, font.line_height() + padding};
}

Rect Desktop::dock_area() const {
    const Rect slab = dock_background();
    const int32_t half = dock_icon_size() / 2;
    const int32_t headroom = 2 * half + scaled(48);

    Rect area{slab.x - half, slab.y - headroom, slab.w + 2 * half, slab.h + headroom + half};
    for (const DockItem& item : dock)
        area = area.union_(item.rect);
    return area.union_(shadow_reach(slab, scaled(18))).union_(dock_label());
}

// The item that stands for a window, which is added if running apps are shown.
DockItem* Desktop::dock_item_for(const Window& window) {
    std::optional<std::string> app = app_of(window);
    if (const auto existing = std::ranges::find(dock, app, &DockItem::app); app && existing != dock.end())
        return &*existing;
    if (!prefs().dock_running)
        return nullptr;

    DockItem& item = dock.emplace_back();
    item.window = app ? std::nullopt : std::optional{window.id};
    item.label = name_of(window);
    item.app = std::move(app);
    return &item;
}

void Desktop::relayout_dock() {
    prewarm_next = 0;
    damage.add(dock_area());
    const std::vector<DockItem> previous = std::exchange(dock, {});
    dock_hover.reset();

    const auto catalog = system.catalog();
    for (const apps::App* app : catalog->pinned(prefs().dock_add, prefs().dock_remove)) {
        DockItem& item = dock.emplace_back();
        item.label = app->name;
        item.app = app->id;
    }
    const size_t pinned_count = dock.size();

    const std::optional<WindowId> active = active_id();
    for (const Window& window : windows) {
        if (DockItem* item = dock_item_for(window)) {
            item->running = true;
            item->active |= window.id == active;
        }
    }
    if (dock.size() > pinned_count)
        dock[pinned_count].gap_before = true;

    // Icons must not jump when a window opens or closes under the pointer.
    for (DockItem& item : dock) {
        const auto same = std::ranges::find_if(
            previous, [&](const DockItem& old) { return old.app == item.app && old.window == item.window; });
        item.zoom = same != previous.end() ? same->zoom : 0;
    }

    layout_dock_rects();
    update_dock_hover();
    damage.add(dock_area());
}

void Desktop::layout_dock_rects() {
    const int32_t gap = dock_icon_size() / 4;
    const int32_t baseline = screen.h - bottom_margin() - inset();

    int32_t next_x = 0;
    for (DockItem& item : dock) {
        const int32_t size = zoomed_size(item.zoom);
        item.rect = {next_x + (item.gap_before ? 2 * gap : 0), baseline - size, size, size};
        next_x = item.rect.right() + gap;
    }

    const int32_t total_width = next_x - gap;
    for (DockItem& item : dock)
        item.rect.x += screen.w / 2 - total_width / 2;
}

void Desktop::animate_dock() {
    if (!prefs().dock_magnify)
        return;

    const auto elapsed =
        static_cast<int32_t>(frame_ms > dock_anim_ms ? std::min(frame_ms - dock_anim_ms, LONGEST_STEP_MS) : 1);
    dock_anim_ms = frame_ms;

    bool resized = false;
    for (DockItem& item : dock) {
        const int32_t to_go = zoom_target(item) - item.zoom;
        const int32_t step = prefs().animations ? elapsed * to_go / (elapsed + EASING_MS) : to_go;
        item.zoom += step != 0 ? step : std::clamp(to_go, -1, 1);
        resized |= zoomed_size(item.zoom) != item.rect.w;
    }
    if (!resized)
        return;

    damage.add(dock_area());
    layout_dock_rects();
    damage.add(dock_area());
}

std::optional<size_t> Desktop::dock_item_at(Point point) const {
    for (size_t index = 0; index < dock.size(); ++index) {
        if (dock[index].rect.contains(point.x, point.y))
            return index;
    }
    return std::nullopt;
}

void Desktop::update_dock_hover() {
    const std::optional<size_t> item = dock_item_at(last_pointer);
    pointer_in_dock = item || dock_background().inset(-scaled(8)).contains(last_pointer.x, last_pointer.y);
    if (item == dock_hover)
        return;

    damage.add(dock_area());
    dock_hover = item;
    damage.add(dock_area());
}

void Desktop::dock_click(size_t index) {
    const DockItem item = dock[index]; // A copy, since nearly everything below rebuilds the dock.

    std::vector<const Window*> owned;
    for (const Window& window : windows) {
        if (item.window ? window.id == item.window : app_of(window) == item.app)
            owned.push_back(&window);
    }

    if (owned.empty())
        return launch(item.app.value_or(""), false);
    if (const Window* active = active_window(); std::ranges::contains(owned, active))
        return set_visible(active->id, false);

    // The windows come forward on one desktop: this one, if any of them is here.
    const bool any_here = std::ranges::contains(owned, current_desktop, &Window::desktop);
    const uint8_t desktop = any_here ? current_desktop : owned.back()->desktop;
    std::vector<WindowId> chosen;
    for (const Window* window : owned) {
        if (window->desktop == desktop)
            chosen.push_back(window->id);
    }

    for (const WindowId id : chosen)
        set_visible(id, true);
    raise(chosen.back());
}

void Desktop::set_dock_pin(const std::string& app, bool pin) {
    // The lists are read back at their commas and trimmed: an id that they would not give back as itself, such as a
    // folder named "a,b", would pin or take off other apps.
    if (apps::id_list(app) != std::vector<std::string_view>{app})
        return;

    const auto catalog = system.catalog();
    const apps::App* entry = catalog->get(app);
    const bool pinned_by_default = entry && entry->dock;

    change_prefs([&](auto& prefs) {
        prefs.dock_add = rewritten(prefs.dock_add, app, pin && !pinned_by_default);
        prefs.dock_remove = rewritten(prefs.dock_remove, app, !pin && pinned_by_default);
    });
    relayout_dock();
}

// Renders one item's icon at every size that it can zoom to, and returns whether more items remain.
bool Desktop::prewarm_dock() {
    if (prewarm_next >= dock.size())
        return false;

    const auto catalog = system.catalog();
    if (const apps::App* app = catalog->get(dock[prewarm_next++].app.value_or(""))) {
        for (int32_t size = zoomed_size(0); size <= zoomed_size(DockItem::FULL_ZOOM); ++size)
            icon_cache.icon_layer(*app, size, fonts().bold);
    }
    return prewarm_next < dock.size();
}

} // namespace gui
