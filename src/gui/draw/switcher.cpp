// The window switcher: a row of tiles in the middle of the screen while Alt+Tab is held.
#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

constexpr int32_t TILE_WIDTH = 120;
constexpr int32_t ICON_SIZE = 64;

Rect panel_rect(const Desktop& desktop) {
    const auto count = static_cast<int32_t>(desktop.switcher->windows.size());
    const int32_t width = std::min(scaled(count * TILE_WIDTH + 32), desktop.screen.w - scaled(40));
    const int32_t height = scaled(176);
    return {(desktop.screen.w - width) / 2, (desktop.screen.h - height) / 2, width, height};
}

Rect tile_rect(const Rect& panel, size_t position) {
    return {panel.x + scaled(16 + static_cast<int32_t>(position) * TILE_WIDTH), panel.y, scaled(TILE_WIDTH), panel.h};
}

} // namespace

void prepare_switcher(Desktop& desktop) {
    std::vector<SwitcherTile>& tiles = desktop.prepared.switcher_tiles;
    tiles.clear();
    if (!desktop.switcher)
        return;

    const Rect panel = panel_rect(desktop);
    const std::vector<WindowId>& ids = desktop.switcher->windows;
    for (size_t position = 0; position < ids.size() && encloses(panel, tile_rect(panel, position)); ++position) {
        if (const Window* window = desktop.find_window(ids[position]))
            tiles.push_back({position, window->title, desktop.name_of(*window),
                             app_bitmap(desktop, desktop.app_of(*window), scaled(ICON_SIZE))});
    }
}

void draw_switcher(Canvas& canvas, const Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const Rect panel = panel_rect(desktop);
    canvas.shadow(panel, scaled(24), shadow_size(), 90);
    canvas.glass(panel, scaled(24), desktop.backdrop, popup_glass(theme));

    for (const SwitcherTile& tile : desktop.prepared.switcher_tiles) {
        const Rect area = tile_rect(panel, tile.position);
        if (tile.position == desktop.switcher->selected)
            icons::rounded_rect(canvas, scaled({4, 20, 112, 112}).offset(area.x, area.y), scaled(18), theme.veil(0x22));

        const Rect icon = scaled({(TILE_WIDTH - ICON_SIZE) / 2, 30, ICON_SIZE, ICON_SIZE}).offset(area.x, area.y);
        if (tile.icon)
            canvas.blend_image(*tile.icon, icon.x, icon.y);
        else
            icons::letter(canvas, icon, tile.title, fonts().bold);

        draw_centred_clipped(canvas, fonts().small, area.x + area.w / 2, area.y + scaled(102), tile.label, theme.text,
                             scaled(108));
    }
}

} // namespace gui::draw
