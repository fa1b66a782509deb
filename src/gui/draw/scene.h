// Drawing the desktop. A frame is cut into pieces that several processors draw at once, so the scene only reads:
// whatever needs a cache or a look-up is made ready beforehand by `prepare`, and drawing takes no lock.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "gui/app_icons.h"
#include "gui/metrics.h"

namespace gui {

struct Desktop;

namespace draw {

struct SwitcherTile {
    size_t position;
    std::string title;
    std::string label;
    apps::IconBitmap icon; // Nothing for a window of no known app.
};

struct Prepared {
    GlassCache panel_glass;
    GlassCache dock_glass;
    std::string panel_title;

    // One for each dock item; nothing for an item of no known app.
    std::vector<apps::IconBitmap> dock_icons;
    std::vector<SwitcherTile> switcher_tiles;
};

// Brings `desktop.prepared` up to date.
void prepare(Desktop& desktop);

// Draws everything within the clip of the canvas.
void scene(const Desktop& desktop, Canvas& canvas);

// Draws the scene into each piece, on all processors if `PARALLEL` is set. The pieces must not overlap.
void compose(const Desktop& desktop, Canvas screen, std::span<const Rect> pieces);

// The parts of `area` that no cover hides; or all of it, when those would be too many to be worth the trouble.
std::vector<Rect> uncovered(const Rect& area, std::span<const Rect> covers);

} // namespace draw
} // namespace gui
