// All the state of the music player. playback.cpp has the play order and feeds the sound device, input.cpp answers the
// keyboard and the pointer, and background.cpp and render.cpp draw the window. `now` is the uptime in milliseconds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/k-player/library.h"
#include "apps/k-player/playing.h"
#include "gui/graphics.h"
#include "user/src/desktop.h"
#include "user/src/fs.h"
#include "user/src/gui.h"
#include "user/src/ui.h"

namespace k_player {

using gui::Canvas;
using gui::Image;
using gui::Rect;

// What a clickable area does.
struct Control {
    enum Kind : uint8_t { Row, PlayPause, Previous, Next, Shuffle, Repeat, Seek, Volume, Rescan };

    Kind kind;
    size_t row = 0; // a library index

    bool operator==(const Control&) const = default;
};

enum class RepeatMode : uint8_t { Off, All, One };

constexpr int32_t ROW_PITCH = 54;
constexpr int32_t PER_MILLE = 1000;

// Where the large parts of the window lie.
struct Layout {
    static constexpr int32_t COVER_RADIUS = 20;

    static Layout of(int32_t width, int32_t height, int32_t scale);

    Rect library_card;
    Rect list;
    Rect player_card;
    Rect cover;
};

// A finished piece of the window, kept because it is slow to paint.
struct Patch {
    Image image;
    Rect area;
};

struct Player {
    // A file that is not in the library is put at its top. Nothing, and a message, when there is no such file.
    std::optional<size_t> find_or_add(const std::string& path);

    // Stops what plays and starts that library entry, or leaves a message that says why not.
    void load(size_t index);
    void previous(uint64_t now);
    void next();
    void seek(uint64_t target_ms);
    void reshuffle();
    void rescan();

    // Keeps the sound device supplied, and moves on when a track has been heard to its end.
    void refill(uint64_t now);

    bool is_running() const { return playing && !paused; }

    // Frames that were written and have not been heard yet.
    uint64_t pending(uint64_t now) const;

    // Both are 0 while nothing is loaded.
    uint64_t position_ms(uint64_t now) const { return playing ? playing->position_ms(pending(now)) : 0; }
    uint64_t duration_ms() const { return playing ? playing->duration_ms() : 0; }

    void handle(const kovra::gui::Event& event, uint64_t now);

    Layout layout() const { return Layout::of(window.width(), window.height(), scale); }
    void build_background();
    void build_cover();
    bool needs_redraw(uint64_t now) const { return dirty || (playing && position_ms(now) / 1000 != drawn_second); }
    void render(uint64_t now);

    kovra::gui::Window window;
    int32_t scale = 1; // every length of the layout is multiplied by it
    kovra::theme::Theme theme;
    std::string home;

    std::vector<Track> library;
    std::vector<size_t> order; // each library index once
    uint64_t seed = 1;         // of the shuffle; never 0
    bool shuffle = false;
    RepeatMode repeat = RepeatMode::Off;

    std::optional<Playing> playing;
    bool paused = false;
    int32_t volume = FULL_VOLUME;
    std::optional<std::string> message;

    // The clock paces the playing, with or without a device.
    std::optional<kovra::fs::File> audio;
    uint64_t clock_start = 0;
    uint64_t written = 0; // frames since then

    std::optional<Control> hover;
    std::optional<Control::Kind> drag;
    std::optional<int32_t> seek_preview; // per mille, while the seek bar is dragged
    int32_t scroll = 0;

    // What the last frame left behind.
    bool dirty = true;
    uint64_t drawn_second = 0;
    std::vector<kovra::ui::Hit<Control>> hits;
    Rect seek_bar;
    Rect volume_bar;
    int32_t scroll_max = 0;
    Image background; // with the two glass cards on it
    std::optional<Patch> cover_cache;
};

} // namespace k_player
