// The order in which the desktop is painted, and how painting what is hidden anyway is avoided.
#include <algorithm>
#include <iterator>
#include <ranges>

#include "gui/draw/surfaces.h"

namespace gui::draw {
namespace {

void draw_background(Canvas& canvas, const Desktop& desktop) {
    canvas.blit(desktop.wallpaper, canvas.clip, canvas.clip.x, canvas.clip.y);
    desk::draw(canvas, desktop.desk, desktop.desk_selection, desktop.theme.accent);
}

// The background and the windows, each only where no window above it is opaque. What each window leaves visible is
// worked out once, from the top down, so that the cost follows what shows rather than how many windows lie stacked.
void draw_stack(Canvas& canvas, const Desktop& desktop) {
    const std::optional<size_t> lowest = desktop.visible_from(canvas.clip);

    std::vector<const Window*> stack;
    const auto& hidden = desktop.prepared.hidden_windows;
    for (const Window& window : std::span{desktop.windows}.subspan(lowest.value_or(0))) {
        if (window.visible && overlaps(window.footprint(), canvas.clip) &&
            !std::ranges::binary_search(hidden, window.id))
            stack.push_back(&window);
    }

    // The snap preview lies just below the active window, which is the one being dragged; it is drawn whole.
    const Window* active = desktop.active_window();
    const size_t below_active = std::ranges::find(stack, active) - stack.begin();

    std::vector<std::vector<Rect>> shown(below_active);
    Region open{canvas.clip};
    for (size_t index = stack.size(); index-- > 0;) {
        if (index < below_active)
            shown[index] = open.rects_within(stack[index]->footprint());
        for (const Rect& part : stack[index]->opaque_parts())
            open.subtract(part);
    }

    if (!lowest) {
        for (const Rect& part : open.rects()) {
            Canvas clipped = canvas.clipped(part);
            draw_background(clipped, desktop);
        }
    }
    for (size_t index = 0; index < below_active; ++index) {
        for (const Rect& part : shown[index]) {
            Canvas clipped = canvas.clipped(part);
            draw_window(clipped, desktop, *stack[index], false);
        }
    }
    if (desktop.snap_zone)
        draw_snap_preview(canvas, desktop.snap_preview, desktop.theme);
    if (below_active < stack.size())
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

// A window counts as hidden once the windows above it cover all but its rounded corners: in a cascade the corners of
// the one just below would show only as the anti-aliased rim of the one above. Worked out over the whole screen, so
// that every piece of a frame agrees; a window that comes out from under the others, or goes under them, is redrawn
// whole with its shadow.
void prepare_hidden_windows(Desktop& desktop) {
    std::vector<uint64_t> hidden;
    Region open{desktop.screen_rect()};
    for (const Window& window : std::views::reverse(desktop.windows)) {
        if (!window.visible)
            continue;
        const auto shows = [&](const Rect& part) { return open.meets(part); };
        if (!std::ranges::any_of(window.opaque_parts(), shows))
            hidden.push_back(window.id);
        for (const Rect& part : window.opaque_parts())
            open.subtract(part);
    }
    std::ranges::sort(hidden);

    std::vector<uint64_t> changed;
    std::ranges::set_symmetric_difference(hidden, desktop.prepared.hidden_windows, std::back_inserter(changed));
    for (const uint64_t id : changed) {
        if (const Window* window = desktop.find_window(id))
            desktop.damage.add(window->footprint());
    }
    desktop.prepared.hidden_windows = std::move(hidden);
}

} // namespace

void prepare(Desktop& desktop) {
    if (desktop.blanked || desktop.login || desktop.kiosk_window())
        return;

    prepare_hidden_windows(desktop);
    prepare_title_bars(desktop);
    prepare_window_shadows(desktop);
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

Region::Region(const Rect& area) {
    if (!area.empty())
        rows_.push_back({area.y, area.bottom(), {{area.x, area.right()}}});
}

void Region::subtract(const Rect& cover) {
    if (cover.empty())
        return;

    std::vector<Row> rows;
    rows.reserve(rows_.size() + 2);
    for (Row& row : rows_) {
        const int32_t top = std::max(row.top, cover.y), bottom = std::min(row.bottom, cover.bottom());
        if (top >= bottom) {
            rows.push_back(std::move(row));
            continue;
        }
        if (row.top < top)
            rows.push_back({row.top, top, row.spans});
        Row middle{top, bottom, {}};
        for (const Span& span : row.spans) {
            if (span.right <= cover.x || span.left >= cover.right()) {
                middle.spans.push_back(span);
                continue;
            }
            if (span.left < cover.x)
                middle.spans.push_back({span.left, cover.x});
            if (span.right > cover.right())
                middle.spans.push_back({cover.right(), span.right});
        }
        if (!middle.spans.empty())
            rows.push_back(std::move(middle));
        if (bottom < row.bottom)
            rows.push_back({bottom, row.bottom, std::move(row.spans)});
    }

    // Rows that touch and hold the same spans become one, which keeps a cascade of windows to few pieces.
    rows_.clear();
    for (Row& row : rows) {
        if (!rows_.empty() && rows_.back().bottom == row.top && rows_.back().spans == row.spans)
            rows_.back().bottom = row.bottom;
        else
            rows_.push_back(std::move(row));
    }
}

bool Region::meets(const Rect& bounds) const {
    for (const Row& row : rows_) {
        if (row.bottom <= bounds.y || row.top >= bounds.bottom())
            continue;
        for (const Span& span : row.spans) {
            if (span.right > bounds.x && span.left < bounds.right())
                return true;
        }
    }
    return false;
}

std::vector<Rect> Region::rects_within(const Rect& bounds) const {
    std::vector<Rect> pieces;
    for (const Row& row : rows_) {
        for (const Span& span : row.spans) {
            const Rect piece = Rect{span.left, row.top, span.right - span.left, row.bottom - row.top}.intersect(bounds);
            if (!piece.empty())
                pieces.push_back(piece);
        }
    }
    return pieces;
}

std::vector<Rect> Region::rects() const {
    return rects_within({INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX});
}

std::vector<Rect> uncovered(const Rect& area, std::span<const Rect> covers) {
    Region left{area};
    for (const Rect& cover : covers)
        left.subtract(cover);
    return left.rects();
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
