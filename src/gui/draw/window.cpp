// A window with its decorations, and the preview of where a dragged one will snap.
#include <ranges>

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

uint8_t shadow_strength(bool active) {
    return active ? 120 : 70;
}

GlassStyle title_style(const theme::Theme& theme, bool active) {
    return {
        .tint = active ? with_alpha(theme.title_active, 0xA5) : with_alpha(theme.title_inactive, 0xCD),
        .refraction = 0,
        .edge = 1,
        .rim = theme.pick<uint8_t>(90, 160),
        .sheen = theme.pick<uint8_t>(8, 20),
    };
}

// Everything on the bar but its glass. `origin` is the screen point that the canvas's (0, 0) stands for.
void draw_title_marks(Canvas& canvas, const Window& window, const theme::Theme& theme, bool active, Point origin) {
    const Rect bar = window.title_bar().offset(-origin.x, -origin.y);
    canvas.fill({bar.x, bar.bottom() - 1, bar.w, 1}, theme.veil(0x12));

    const std::array<std::pair<std::optional<Rect>, uint32_t>, 3> buttons{{
        {window.close_button(), 0xFFFF5F57},
        {window.minimize_button(), 0xFFFEBC2E},
        {window.maximize_button(), 0xFF28C840},
    }};
    for (const auto& [shown, colour] : buttons) {
        if (!shown)
            continue;
        const Rect button = shown->offset(-origin.x, -origin.y);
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

TitleKey title_key(const Desktop& desktop, const Window& window, bool active) {
    return {window.title_bar(), active,        LARGE_UI.load(std::memory_order_relaxed),
            window.title,       desktop.theme, desktop.backdrop_generation};
}

// The glass goes on below the bar, so that only its upper corners are round.
Rect title_glass(const Rect& bar) {
    return {bar.x, bar.y, bar.w, bar.h + Window::corner_radius()};
}

// The bar as a layer. Drawing on a layer keeps no alpha, so the glass's coverage is put back afterwards; the marks lie
// where the glass covers all anyway.
std::optional<Image> render_title_bar(const Desktop& desktop, const Window& window, bool active) {
    const Rect bar = window.title_bar();
    std::optional<Image> layer = try_image(bar.w, bar.h);
    if (!layer)
        return std::nullopt;

    Canvas canvas = Canvas::over(*layer);
    const Rect glass = title_glass(bar).offset(-bar.x, -bar.y);
    canvas.glass_impl(glass, Window::corner_radius(), desktop.backdrop, bar.x, bar.y,
                      title_style(desktop.theme, active), true);
    base::Vector<uint8_t> coverage;
    if (!base::try_resize(coverage, layer->pixels.size()))
        return std::nullopt;
    std::ranges::transform(layer->pixels, coverage.begin(), [](uint32_t colour) { return gfx::pixel::alpha(colour); });

    draw_title_marks(canvas, window, desktop.theme, active, {bar.x, bar.y});
    for (size_t index = 0; index < coverage.size(); ++index)
        layer->pixels[index] = with_alpha(layer->pixels[index], coverage[index]);
    return layer;
}

const TitleLayer* prepared_title(const Desktop& desktop, const Window& window, bool active) {
    const auto& bars = desktop.prepared.title_bars;
    const auto found = std::ranges::lower_bound(bars, window.id, {}, &TitleLayer::window);
    if (found == bars.end() || found->window != window.id || found->key != title_key(desktop, window, active))
        return nullptr;
    return &*found;
}

void draw_title_bar(Canvas canvas, const Desktop& desktop, const Window& window, bool active) {
    const Rect bar = window.title_bar();
    if (const TitleLayer* prepared = prepared_title(desktop, window, active))
        return canvas.cover_image(prepared->pixels, bar.x, bar.y);

    canvas.glass(title_glass(bar), Window::corner_radius(), desktop.backdrop, title_style(desktop.theme, active));
    draw_title_marks(canvas, window, desktop.theme, active, {});
}

void draw_resize_grip(Canvas& canvas, const Rect& frame, const theme::Theme& theme) {
    for (const int32_t length : {4, 8, 12})
        canvas.fill(scaled({-2 - length, -4, length, 1}).offset(frame.right(), frame.bottom()), theme.veil(0x28));
}

} // namespace

void prepare_title_bars(Desktop& desktop) {
    // Enough for some sixty bars of a third of a large screen's width.
    constexpr size_t BUDGET_BYTES = 8 << 20;

    const Window* active_window = desktop.active_window();
    const auto& hidden = desktop.prepared.hidden_windows;
    std::vector<TitleLayer> kept = std::move(desktop.prepared.title_bars);
    std::vector<TitleLayer> bars;
    size_t used = 0;

    // From the top down, since what lies on top shows most.
    for (const Window& window : std::views::reverse(desktop.windows)) {
        if (!window.visible || window.full_frame || std::ranges::binary_search(hidden, window.id))
            continue;
        const size_t bytes = window.title_bar().area() * sizeof(uint32_t);
        if (used + bytes > BUDGET_BYTES)
            continue;

        const bool active = &window == active_window;
        TitleKey key = title_key(desktop, window, active);
        const auto old = std::ranges::lower_bound(kept, window.id, {}, &TitleLayer::window);
        if (old != kept.end() && old->window == window.id && old->key == key) {
            bars.push_back(std::move(*old));
        } else if (std::optional<Image> layer = render_title_bar(desktop, window, active)) {
            bars.push_back({window.id, std::move(key), std::move(*layer)});
        } else {
            continue;
        }
        used += bytes;
    }
    std::ranges::sort(bars, {}, &TitleLayer::window);
    desktop.prepared.title_bars = std::move(bars);
}

void prepare_window_shadows(Desktop& desktop) {
    for (const bool active : {false, true}) {
        gfx::canvas::ShadowShape& shape = desktop.prepared.window_shadows[active];
        const uint8_t strength = shadow_strength(active);
        if (shape.radius != Window::corner_radius() || shape.size != shadow_size() || shape.strength != strength)
            shape = gfx::canvas::ShadowShape::make(Window::corner_radius(), shadow_size(), strength);
    }
}

void draw_window(Canvas& canvas, const Desktop& desktop, const Window& window, bool active) {
    const theme::Theme& theme = desktop.theme;
    const Rect frame = window.frame();

    if (theme.shadows && !encloses(window.opaque_interior(), canvas.clip)) {
        const gfx::canvas::ShadowShape& shape = desktop.prepared.window_shadows[active];
        if (shape.radius == Window::corner_radius() && shape.size == shadow_size())
            canvas.shadow(frame, shape);
        else
            canvas.shadow(frame, Window::corner_radius(), shadow_size(), shadow_strength(active));
    }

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
