// Layout, hit test and drawing of the context menu. What the menus hold is in context_menus.cpp.
#include "gui/menu.h"

namespace gui::menu {
namespace {

int32_t padding() {
    return scaled(6);
}

int32_t row_height(const Item& item) {
    return item.item_action ? fonts().regular.line_height() + scaled(12) : scaled(9);
}

} // namespace

Menu::Menu(Point corner, std::vector<Item> entries, Size screen) : items(std::move(entries)) {
    int32_t widest = scaled(140);
    int32_t height = 2 * padding();
    for (const Item& item : items) {
        widest = std::max(widest, fonts().regular.measure(item.label));
        height += row_height(item);
    }

    const int32_t width = widest + scaled(40);
    const int32_t margin = scaled(4);
    const bool fits_below = corner.y + height <= screen.h - margin;
    rect = {keep_within(corner.x, margin, screen.w - width - margin),
            fits_below ? corner.y : std::max(corner.y - height, margin), width, height};
}

std::vector<Rect> Menu::rows() const {
    std::vector<Rect> result;
    int32_t top = rect.y + padding();
    for (const Item& item : items) {
        result.push_back({rect.x + padding(), top, rect.w - 2 * padding(), row_height(item)});
        top += row_height(item);
    }
    return result;
}

std::optional<size_t> Menu::item_at(Point point) const {
    const std::vector<Rect> areas = rows();
    for (size_t index = 0; index < items.size(); ++index) {
        if (items[index].item_action && areas[index].contains(point.x, point.y))
            return index;
    }
    return std::nullopt;
}

void Menu::draw(Canvas& canvas, const theme::Theme& theme, const Image& backdrop) const {
    const Font& font = fonts().regular;
    canvas.shadow(rect, scaled(12), scaled(18), theme.pick(120, 70));
    canvas.glass(rect, scaled(12), backdrop, popup_glass(theme));

    const std::vector<Rect> areas = rows();
    for (size_t index = 0; index < items.size(); ++index) {
        const Rect& row = areas[index];
        if (!items[index].item_action) {
            canvas.fill({row.x + scaled(8), row.y + row.h / 2, row.w - scaled(16), scaled(1)}, theme.veil(0x1E));
            continue;
        }

        if (hover == index)
            canvas.fill_rounded(row, scaled(7), theme.accent);
        font.draw(canvas, row.x + scaled(12), centred_top(font, row), items[index].label,
                  hover == index ? WHITE : theme.text);
    }
}

} // namespace gui::menu
