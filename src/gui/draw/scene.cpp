// The order in which the desktop is painted, and how painting what is hidden anyway is avoided.
#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

constexpr size_t MAX_UNCOVERED_PIECES = 12;

void draw_background(Canvas& canvas, const Desktop& desktop) {
    canvas.blit(desktop.wallpaper, canvas.clip, canvas.clip.x, canvas.clip.y);
    desk::draw(canvas, desktop.desk, desktop.desk_selection, desktop.theme.accent);
}

// The background and the windows, each only where no window above it is opaque.
void draw_stack(Canvas& canvas, const Desktop& desktop) {
    const std::optional<size_t> lowest = desktop.visible_from(canvas.clip);

    std::vector<const Window*> stack;
    std::vector<Rect> occluders;
    for (const Window& window : std::span{desktop.windows}.subspan(lowest.value_or(0))) {
        if (window.visible && overlaps(window.footprint(), canvas.clip)) {
            stack.push_back(&window);
            occluders.push_back(window.opaque_interior());
        }
    }

    if (!lowest) {
        for (const Rect& part : uncovered(canvas.clip, occluders)) {
            Canvas clipped = canvas.clipped(part);
            draw_background(clipped, desktop);
        }
    }

    // The snap preview lies just below the active window, which is the one being dragged.
    const Window* active = desktop.active_window();
    for (size_t index = 0; index < stack.size(); ++index) {
        if (stack[index] == active)
            break;
        for (const Rect& part : uncovered(canvas.clip, std::span{occluders}.subspan(index + 1))) {
            Canvas clipped = canvas.clipped(part);
            draw_window(clipped, desktop, *stack[index], false);
        }
    }
    if (desktop.snap_zone)
        draw_snap_preview(canvas, desktop.snap_preview, desktop.theme);
    if (!stack.empty() && stack.back() == active)
        draw_window(canvas, desktop, *active, true);
}

void draw_session(Canvas& canvas, const Desktop& desktop) {
    draw_stack(canvas, desktop);

    if (overlaps(desktop.panel_area(), canvas.clip))
        draw_panel(canvas, desktop);
    if (overlaps(desktop.dock_area(), canvas.clip))
        draw_dock(canvas, desktop);
    if (desktop.switcher)
        draw_switcher(canvas, desktop);

    if (desktop.launcher && overlaps(desktop.launcher->footprint(), canvas.clip)) {
        if (const std::optional<int32_t> progress = desktop.launcher->progress(desktop.frame_ms))
            desktop.launcher->draw(canvas, *progress);
    }
    if (desktop.menu && overlaps(desktop.menu->footprint(), canvas.clip))
        desktop.menu->draw(canvas, desktop.theme, desktop.backdrop);
    if (desktop.notice && overlaps(desktop.notice_area(), canvas.clip))
        draw_notice(canvas, desktop);
}

void draw_kiosk(Canvas& canvas, const Window& window) {
    if (!encloses(window.frame(), canvas.clip))
        canvas.fill(canvas.clip, BLACK);
    canvas.blit(window.pixels, {0, 0, window.client_w(), window.client_h()}, window.x, window.y);
}

// Warms the picture by taking out some green and more blue.
void night_light(Canvas& canvas, uint32_t strength) {
    const uint32_t green_kept = 256 - 64 * strength / 75;
    const uint32_t blue_kept = 256 - 3 * (64 * strength / 25) / 4;

    for (int32_t y = canvas.clip.y; y < canvas.clip.bottom(); ++y) {
        for (uint32_t& pixel : canvas.span(y, canvas.clip.x, canvas.clip.right()))
            pixel =
                (pixel & 0xFF0000) | ((pixel & 0xFF00) * green_kept >> 8 & 0xFF00) | (pixel & 0xFF) * blue_kept >> 8;
    }
}

} // namespace

void prepare(Desktop& desktop) {
    if (desktop.blanked || desktop.login || desktop.kiosk_window())
        return;

    prepare_panel(desktop);
    prepare_dock(desktop);
    prepare_switcher(desktop);
}

void scene(const Desktop& desktop, Canvas& canvas) {
    if (desktop.blanked)
        return canvas.fill(canvas.clip, BLACK);

    if (desktop.login)
        desktop.login->draw(canvas, desktop.wallpaper, desktop.screen);
    else if (const Window* kiosk = desktop.kiosk_window())
        draw_kiosk(canvas, *kiosk);
    else
        draw_session(canvas, desktop);

    if (desktop.prefs().night_light)
        night_light(canvas, desktop.prefs().night_strength);
}

void compose(const Desktop& desktop, Canvas screen, std::span<const Rect> pieces) {
    const auto draw_piece = [&](uint64_t index) {
        Canvas canvas = screen.clipped(pieces[index]);
        scene(desktop, canvas);
    };

    if (PARALLEL)
        return desktop.system.for_each(pieces.size(), draw_piece);

    for (size_t index = 0; index < pieces.size(); ++index)
        draw_piece(index);
}

std::vector<Rect> uncovered(const Rect& area, std::span<const Rect> covers) {
    std::vector<Rect> pieces{area};
    for (const Rect& cover : covers) {
        std::vector<Rect> left_over;
        for (const Rect& piece : pieces) {
            const Rect hole = piece.intersect(cover);
            if (hole.empty()) {
                left_over.push_back(piece);
                continue;
            }

            const Rect above{piece.x, piece.y, piece.w, hole.y - piece.y};
            const Rect below{piece.x, hole.bottom(), piece.w, piece.bottom() - hole.bottom()};
            const Rect left{piece.x, hole.y, hole.x - piece.x, hole.h};
            const Rect right{hole.right(), hole.y, piece.right() - hole.right(), hole.h};
            for (const Rect& part : {above, below, left, right}) {
                if (!part.empty())
                    left_over.push_back(part);
            }
        }

        if (left_over.size() > MAX_UNCOVERED_PIECES)
            return {area};
        pieces = std::move(left_over);
    }
    return pieces;
}

void cached_glass(GlassCache& cache, const Rect& rect, int32_t radius, const Desktop& desktop,
                  const GlassStyle& style) {
    const GlassKey key{rect, radius, style, desktop.backdrop_generation};
    if (cache.key != key)
        cache = {key, gfx::glass::layer(rect, radius, desktop.backdrop, style)};
}

apps::IconBitmap app_bitmap(Desktop& desktop, const std::optional<std::string>& app, int32_t size) {
    const auto catalog = desktop.system.catalog();
    const apps::App* entry = app ? catalog->get(*app) : nullptr;
    return entry ? desktop.icon_cache.icon_layer(*entry, size, fonts().bold) : nullptr;
}

} // namespace gui::draw
