// Drawing the desktop. A frame is cut into pieces that several processors draw at once, so the scene only reads:
// whatever needs a cache or a look-up is made ready beforehand by `prepare`, and drawing takes no lock.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "gui/app_icons.h"
#include "gui/icons.h"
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

// Everything that decides how a window's title bar looks; the glass shows the backdrop under the bar, so the bar's
// place on the screen is part of it.
struct TitleKey {
    Rect bar;
    bool active;
    bool large;
    std::string title;
    theme::Theme theme;
    uint64_t backdrop_generation;

    bool operator==(const TitleKey&) const = default;
};

// A window's title bar drawn once: its glass, line, buttons and title. The alpha of a pixel is its coverage, as the
// glass's own layers keep it (`Canvas::cover_image`).
struct TitleLayer {
    uint64_t window;
    TitleKey key;
    Image pixels;
};

struct Prepared {
    GlassCache panel_glass;
    GlassCache dock_glass;
    std::string panel_title;

    // One for each dock item; nothing for an item of no known app.
    std::vector<apps::IconBitmap> dock_icons;
    // The tile of the dock's letters, at the size most of them have.
    icons::TileCoverage dock_letter_tile;
    std::vector<SwitcherTile> switcher_tiles;

    // The windows, by id in order, that the windows above them hide wholly on the screen: they are not drawn, and
    // neither are their shadows, so that a stack costs what shows of it.
    std::vector<uint64_t> hidden_windows;

    // By window id in order: the title bars of the windows that show, within a budget of memory. A window left out
    // draws its bar as it goes.
    std::vector<TitleLayer> title_bars;

    // The shadows of inactive windows and of the active one.
    std::array<gfx::canvas::ShadowShape, 2> window_shadows;
};

// Brings `desktop.prepared` up to date.
void prepare(Desktop& desktop);

// Draws everything within the clip of the canvas.
void scene(const Desktop& desktop, Canvas& canvas);

// Draws the scene into each piece, on all processors if `PARALLEL` is set. The pieces must not overlap.
void compose(const Desktop& desktop, Canvas screen, std::span<const Rect> pieces);

// What is left of an area once rectangles are taken out of it, as rows from the top down, each of the same spans from
// left to right. Taking out n rectangles leaves at most 2n + 1 rows of at most n + 1 spans, however they overlap, and
// rows that touch with the same spans are one.
class Region {
public:
    explicit Region(const Rect& area);

    void subtract(const Rect& cover);

    bool meets(const Rect& bounds) const;

    // The pieces that do not overlap, clipped to `bounds`.
    std::vector<Rect> rects_within(const Rect& bounds) const;
    std::vector<Rect> rects() const;

private:
    struct Span {
        int32_t left, right;
        bool operator==(const Span&) const = default;
    };
    struct Row {
        int32_t top, bottom;
        std::vector<Span> spans;
    };
    std::vector<Row> rows_;
};

// The parts of `area` that no cover hides, as pieces that do not overlap.
std::vector<Rect> uncovered(const Rect& area, std::span<const Rect> covers);

} // namespace draw
} // namespace gui
