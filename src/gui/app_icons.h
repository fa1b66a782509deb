// The icons of apps, and a cache of them as bitmaps, since the dock needs each at dozens of sizes.
// Guarded by the desktop lock.
#pragma once

#include <deque>
#include <memory>

#include "gui/apps.h"

namespace gui::apps {

// Draws the app's picture, else its built-in icon, else (also without an app) a tile with the initial of `name`.
void draw_icon(Canvas& canvas, const Rect& rect, const App* app, std::string_view name, const Font& font);

// A square icon with real alpha.
using IconBitmap = std::shared_ptr<const Image>;

class IconCache {
public:
    static constexpr size_t CAPACITY = 384;

    IconBitmap icon_layer(const App& app, int32_t size, const Font& font);

    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::string app;
        IconBitmap bitmap;
    };

    // Oldest first.
    std::deque<Entry> entries_;
};

} // namespace gui::apps
