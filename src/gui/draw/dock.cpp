// The dock: a glass slab, the icons that grow out of it, and the name of the one under the pointer.
#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

int32_t slab_radius() {
    return scaled(26);
}

void draw_item(Canvas& canvas, const Desktop& desktop, size_t index, const Rect& slab) {
    const theme::Theme& theme = desktop.theme;
    const DockItem& item = desktop.dock[index];

    if (item.gap_before) {
        const int32_t left = item.rect.x - desktop.dock_icon_size() / 4 - scaled(1);
        canvas.fill({left, slab.y + scaled(14), scaled(1), slab.h - scaled(28)}, theme.veil(0x28));
    }

    if (const apps::IconBitmap& icon = desktop.prepared.dock_icons[index])
        canvas.blend_image(*icon, item.rect.x, item.rect.y);
    else
        icons::letter(canvas, item.rect, item.label, fonts().bold, &desktop.prepared.dock_letter_tile);

    if (desktop.dock_hover == index)
        icons::rounded_rect(canvas, item.rect, item.rect.w * 23 / 100, 0x1CFFFFFF);

    if (item.running) {
        const int32_t width = scaled(item.active ? 14 : 4);
        const Rect mark{item.rect.x + item.rect.w / 2 - width / 2, slab.bottom() - scaled(7), width, scaled(4)};
        icons::rounded_rect(canvas, mark, scaled(2), ink(theme));
    }
}

void draw_label(Canvas& canvas, const Desktop& desktop) {
    const Rect box = desktop.dock_label();
    const Font& font = fonts().small;

    canvas.glass(box, box.h / 2, desktop.backdrop, popup_glass(desktop.theme));
    font.draw(canvas, box.x + scaled(10), centred_top(font, box), desktop.dock[*desktop.dock_hover].label,
              desktop.theme.text);
}

} // namespace

void prepare_dock(Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const GlassStyle style{
        .tint = theme.dock_glass,
        .refraction = scaled(10),
        .edge = scaled(9),
        .rim = theme.pick<uint8_t>(150, 210),
        .sheen = theme.pick<uint8_t>(22, 50),
    };
    cached_glass(desktop.prepared.dock_glass, desktop.dock_background(), slab_radius(), desktop, style);

    desktop.prepared.dock_icons.clear();
    for (const DockItem& item : desktop.dock)
        desktop.prepared.dock_icons.push_back(app_bitmap(desktop, item.app, item.rect.w));

    // While the dock rests its letters share one size; while it magnifies, they are painted as they come.
    icons::TileCoverage& tile = desktop.prepared.dock_letter_tile;
    for (size_t index = 0; index < desktop.dock.size(); ++index) {
        const Size size{desktop.dock[index].rect.w, desktop.dock[index].rect.h};
        if (!desktop.prepared.dock_icons[index] && size == Size{desktop.dock_icon_size(), desktop.dock_icon_size()}) {
            if (tile.size != size)
                tile = icons::TileCoverage::of(size);
            break;
        }
    }
}

void draw_dock(Canvas& canvas, const Desktop& desktop) {
    const Rect slab = desktop.dock_background();
    canvas.shadow(slab, slab_radius(), scaled(18), desktop.theme.pick(110, 60));
    canvas.blend_image(desktop.prepared.dock_glass.layer, slab.x, slab.y);

    for (size_t index = 0; index < desktop.dock.size(); ++index)
        draw_item(canvas, desktop, index, slab);

    if (desktop.dock_hover && !desktop.menu)
        draw_label(canvas, desktop);
}

} // namespace gui::draw
