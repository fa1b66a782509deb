// The top panel: the launcher button, the active app's name, the clock, the virtual desktops and the status.
#include "base/format.h"
#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

Rect strip(const Desktop& desktop) {
    return {0, 0, desktop.screen.w, panel_height()};
}

Rect logo_rect() {
    return {scaled(10), scaled(5), 20, 20};
}

void draw_launcher_button(Canvas& canvas, const Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const bool open = desktop.is_launcher_open();

    if (open || desktop.launcher_button_hover)
        icons::rounded_rect(canvas, logo_rect().inset(-scaled(4)), scaled(9), theme.veil(0x1E));
    icons::logo(canvas, logo_rect(), fonts().bold, open ? theme.accent : ink(theme),
                !open && theme.dark ? BLACK : WHITE);
}

void draw_desktop_buttons(Canvas& canvas, const Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const auto buttons = desktop.desktop_buttons();

    for (uint8_t index = 0; index < DESKTOP_COUNT; ++index) {
        const Rect& button = buttons[index];
        const bool current = index == desktop.current_desktop;
        icons::rounded_rect(canvas, button, scaled(7), current ? theme.accent : with_alpha(ink(theme), 0x1A));
        draw_centred(canvas, fonts().small, button, base::format("{}", index + 1), current ? WHITE : ink(theme));

        const auto is_shown_there = [&](const Window& window) {
            return window.desktop == index && !window.full_frame && (window.visible || window.parked);
        };
        if (!current && std::ranges::any_of(desktop.windows, is_shown_there))
            icons::disc(canvas, button.x + button.w / 2, button.bottom() + scaled(2), sized(1, 3), ink(theme));
    }
}

} // namespace

void prepare_panel(Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const GlassStyle style{.tint = theme.panel_glass, .edge = 1, .sheen = theme.pick<uint8_t>(10, 40)};
    cached_glass(desktop.prepared.panel_glass, strip(desktop), 0, desktop, style);

    const Window* active = desktop.active_window();
    std::string title = active ? desktop.name_of(*active) : "Kovra OS";
    if (title != desktop.prepared.panel_title) {
        desktop.prepared.panel_title = std::move(title);
        desktop.damage.add(strip(desktop));
    }
}

void draw_panel(Canvas& canvas, const Desktop& desktop) {
    const theme::Theme& theme = desktop.theme;
    const Fonts font = fonts();
    const Rect panel = strip(desktop);
    const int32_t top = centred_top(font.regular, panel);

    canvas.blend_image(desktop.prepared.panel_glass.layer, 0, 0);
    canvas.fill({0, panel.h - 1, panel.w, 1}, theme.veil(0x0E));
    draw_launcher_button(canvas, desktop);

    // The clock is centred unless the virtual desktops' buttons reach into the middle, as they do on a narrow
    // screen with a long status: then it ends where they begin, and the app's name gives way to it.
    const int32_t gap = scaled(12);
    const int32_t clock_width = font.regular.measure(desktop.clock_text);
    const int32_t clock_left = std::min(panel.w / 2 - clock_width / 2, desktop.desktop_buttons()[0].x - gap - clock_width);
    const int32_t title_left = logo_rect().right() + scaled(14);
    const int32_t title_room = std::min(panel.w / 3, clock_left - gap) - title_left;
    if (title_room > 0)
        font.bold.draw_clipped(canvas, title_left, top, desktop.prepared.panel_title, title_room, ink(theme));
    font.regular.draw(canvas, clock_left, top, desktop.clock_text, theme.text);

    const int32_t status_left = panel.w - scaled(16) - font.regular.measure(desktop.status_text);
    font.regular.draw(canvas, status_left, top, desktop.status_text, theme.text);
    draw_desktop_buttons(canvas, desktop);
}

} // namespace gui::draw
