// The things that the scene is made of. Each `prepare_` function is the half of its `draw_` function that may write.
#pragma once

#include "gui/desktop.h"

namespace gui::draw {

// The colour of what stands out on the panel and the dock.
inline uint32_t ink(const theme::Theme& theme) {
    return theme.pick(WHITE, 0xFF1C212D);
}

// Renders the glass into the cache unless it is there already.
void cached_glass(GlassCache& cache, const Rect& rect, int32_t radius, const Desktop& desktop, const GlassStyle& style);

// The bitmap of an app's icon; nothing when the catalogue has no such app.
apps::IconBitmap app_bitmap(Desktop& desktop, const std::optional<std::string>& app, int32_t size);

// Draws the title bars of the windows that show, unless they are drawn already.
void prepare_title_bars(Desktop& desktop);
void prepare_window_shadows(Desktop& desktop);
void draw_window(Canvas& canvas, const Desktop& desktop, const Window& window, bool active);
void draw_snap_preview(Canvas& canvas, const Rect& rect, const theme::Theme& theme);

void prepare_panel(Desktop& desktop);
void draw_panel(Canvas& canvas, const Desktop& desktop);

void prepare_dock(Desktop& desktop);
void draw_dock(Canvas& canvas, const Desktop& desktop);

void prepare_switcher(Desktop& desktop);

void draw_notice(Canvas& canvas, const Desktop& desktop);
void draw_switcher(Canvas& canvas, const Desktop& desktop);

} // namespace gui::draw
