// The launcher: the panel under the logo with a search box, the installed apps and the power buttons.
// It starts nothing itself; clicks and keys yield an outcome that the desktop carries out.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/text_input.h"
#include "gui/app_icons.h"
#include "gui/control.h"
#include "gui/events.h"
#include "gui/metrics.h"

namespace gui::launcher {

// What a tile or a button stands for: the id of an app, or signing out, restarting or powering off.
using Target = std::variant<std::string, control::Action>;

enum class Reply : uint8_t { Ignored, Changed, Close };

// A target to run, or what happened instead.
using Outcome = std::variant<Reply, Target>;

// Folds a text for searching: lower case, with the Turkish letters as their plain relatives.
std::string lower(std::string_view text);

// What the launcher borrows from the desktop to render itself.
struct Surroundings {
    const theme::Theme& theme;
    const Image& backdrop;
    uint64_t backdrop_generation;
    GlassCache& background;
    apps::IconCache& icons;
    std::string_view user_name;
};

class Launcher {
public:
    // The animation value of a launcher that is fully open.
    static constexpr int32_t OPEN = 256;

    Launcher(uint64_t now, bool animate, std::vector<apps::App> apps, int32_t screen_h);

    // How far the panel has faded in, from 0 to OPEN; nothing once it has finished closing.
    std::optional<int32_t> progress(uint64_t now) const;

    // Starts the closing animation, unless it runs already.
    void close(uint64_t now) { closing_since_ = closing_since_.value_or(now); }
    bool is_closing() const { return closing_since_.has_value(); }

    // Everything that the panel and its shadow cover at any point of the animation.
    Rect footprint() const;

    std::optional<Target> hit(Point point) const;

    // Returns whether the hovered target changed.
    bool hover(Point point);
    Outcome click(Point point) const;
    Outcome key(const KeyEvent& key);

    // Moves the grid by whole rows, when it has more than fit on the screen. Returns whether it moved.
    bool scroll(int32_t rows);

    std::vector<const apps::App*> matches() const;

    // What the search box says beside the query: that a key was refused since the query is as long as it may be.
    std::string query_note() const;

    // Makes the next `render_if_needed` render, for a change in the surroundings.
    void invalidate() { dirty_ = true; }

    // Returns whether the panel was rendered anew.
    bool render_if_needed(const Surroundings& surroundings);

    void draw(Canvas& canvas, int32_t progress) const;

private:
    struct Hit {
        Rect area;
        Target target;
    };

    Reply select(size_t index);

    void render_background(const Surroundings& surroundings);
    void render_search_box(Canvas& canvas, const theme::Theme& theme) const;
    void render_tiles(Canvas& canvas, const Surroundings& surroundings);
    void render_footer(Canvas& canvas, const Surroundings& surroundings);
    void render_scroll_bar(Canvas& canvas, const theme::Theme& theme, size_t rows) const;

    // The highest first row, which shows the last row of matches at the bottom.
    size_t last_first_row() const;

    std::vector<apps::App> apps_;

    // Where the panel rests when it is fully open.
    Rect rect_;
    Surface panel_;

    // The clickable areas of the last rendering, relative to the panel.
    std::vector<Hit> hits_;

    // Rows of tiles that the panel has room for, and the first of the matches' rows that it shows.
    size_t rows_shown_;
    size_t first_row_ = 0;

    base::TextInput query_; // typed at its end
    std::optional<Target> hovered_;
    size_t selected_ = 0;
    uint64_t opened_ms_;
    std::optional<uint64_t> closing_since_;
    bool animate_;
    bool dirty_ = true;

    // A key has been pressed, so the selection is worth showing.
    bool keyboard_nav_ = false;
};

} // namespace gui::launcher
