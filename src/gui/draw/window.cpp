// A window with its decorations, and the preview of where a dragged one will snap.
#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

// Only the rim of the body shows: the title bar and the client cover the rest.
void draw_body(Canvas& canvas, const Window& window, const theme::Theme& theme) {
    const Rect frame = window.frame();
    const Rect client = window.client();
    const int32_t radius = Window::corner_radius();
    const std::array covered{
        Rect{frame.x + 1, frame.y + radius, frame.w - 2, title_height() - radius},
        Rect{frame.x + radius, frame.y + 1, frame.w - 2 * radius, radius},
        Rect{client.x, client.y, client.w, client.h - radius},
    };

    for (const Rect& part : uncovered(canvas.clip, covered))
        canvas.clipped(part).fill_rounded(frame, radius, theme.window);
}

void draw_title_bar(Canvas canvas, const Desktop& desktop, const Window& window, bool active) {
    const theme::Theme& theme = desktop.theme;
    const Rect bar = window.title_bar();
    const int32_t radius = Window::corner_radius();
    const GlassStyle style{
        .tint = active ? with_alpha(theme.title_active, 0xA5) : with_alpha(theme.title_inactive, 0xCD),
        .refraction = 0,
        .edge = 1,
        .rim = theme.pick<uint8_t>(90, 160),
        .sheen = theme.pick<uint8_t>(8, 20),
    };

    // The glass goes on below the bar, so that only its upper corners are round.
    canvas.glass({bar.x, bar.y, bar.w, bar.h + radius}, radius, desktop.backdrop, style);
    canvas.fill({bar.x, bar.bottom() - 1, bar.w, 1}, theme.veil(0x12));

    const std::array<std::pair<std::optional<Rect>, uint32_t>, 3> buttons{{
        {window.close_button(), 0xFFFF5F57},
        {window.minimize_button(), 0xFFFEBC2E},
        {window.maximize_button(), 0xFF28C840},
    }};
    for (const auto& [shown, colour] : buttons) {
        if (!shown)
            continue;
        const Rect& button = *shown;
        const int32_t half = button.w / 2;
        icons::disc(canvas, button.x + half, button.y + half, half, active ? colour : theme.text_dim);
    }

    // The title is centred, so the room that the buttons take is kept free on both sides.
    const Font& font = fonts().bold;
    const int32_t room = bar.w - 4 * (Window::button_diameter() + Window::button_pitch()) - 8;
    if (room > 0)
        draw_centred_clipped(canvas, font, bar.x + bar.w / 2, centred_top(font, bar), window.title,
                             active ? theme.text : theme.text_dim, room);
}

void draw_resize_grip(Canvas& canvas, const Rect& frame, const theme::Theme& theme) {
    for (const int32_t length : {4, 8, 12})
        canvas.fill(scaled({-2 - length, -4, length, 1}).offset(frame.right(), frame.bottom()), theme.veil(0x28));
}

} // namespace

void draw_window(Canvas& canvas, const Desktop& desktop, const Window& window, bool active) {
    const theme::Theme& theme = desktop.theme;
    const Rect frame = window.frame();

    if (theme.shadows && !encloses(window.opaque_interior(), canvas.clip))
        canvas.shadow(frame, Window::corner_radius(), shadow_size(), active ? 120 : 70);

    // However small the window, its decorations stay inside it.
    Canvas inside = canvas.clipped(frame);
    if (inside.clip.empty())
        return;

    draw_body(inside, window, theme);
    if (overlaps(window.title_bar(), inside.clip))
        draw_title_bar(inside.clipped(window.title_bar()), desktop, window, active);
    inside.blit_round_bottom(window.pixels, window.client().x, window.client().y, Window::corner_radius());
    if (active)
        draw_resize_grip(inside, frame, theme);
}

void draw_snap_preview(Canvas& canvas, const Rect& rect, const theme::Theme& theme) {
    const Rect outer = rect.inset(scaled(6));
    icons::rounded_rect(canvas, outer, scaled(14), with_alpha(theme.accent, 150));
    icons::rounded_rect(canvas, outer.inset(scaled(2)), scaled(12), with_alpha(theme.accent, 70));
}

} // namespace gui::draw
