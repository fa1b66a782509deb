// The text console. `log::print` and `log::emergency` write to it. `CONSOLE` guards it, and is never held while the
// display's lock is being taken.
#pragma once

#include <cstdint>
#include <optional>

#include "drivers/framebuffer.h"
#include "drivers/text_grid.h"
#include "sync/spin_lock.h"

namespace drivers::console {

enum class Mode : uint8_t {
    Direct,     // paints the framebuffer itself: early in the boot, and after a crash
    FullScreen, // paints the display's back buffer when it is flushed
    Window,     // the desktop has the screen
};

struct GridSize {
    uint32_t columns;
    uint32_t rows;
};

struct Console : TextGrid {
    std::optional<framebuffer::Framebuffer> framebuffer; // nothing on a machine without a screen
    void (*show_framebuffer)() = nullptr;                // for an adapter that shows direct drawing only when told
    uint32_t scale = 0;                                  // of the glyphs: 1 or 2
    Mode mode = Mode::Direct;
    bool hidden = false;
    uint64_t generation = 0; // when it changes, the whole screen is painted anew
    uint64_t painted_generation = 0;

    static GridSize full_screen_grid(uint64_t width, uint64_t height, uint32_t scale);
};

extern sync::SpinLock<Console> CONSOLE;

// Takes the boot loader's framebuffer, if there is one. Needs neither the heap nor the scheduler.
void init();

// Of the text printed from now on.
void set_colour(Rgb colour);

// These show their change at once.
void clear();
void set_cursor(bool shown);
void move_cursor(int64_t delta);

// Brings the screen up to date. That may sleep, so in full-screen mode a caller with interrupts off leaves it to the
// next flush.
void flush();

// While the console is hidden it takes text but paints nothing.
void set_hidden(bool hidden);

// From now on the console fills the display, whose framebuffer this is.
void enter_full_screen(const framebuffer::Framebuffer& framebuffer, void (*show_framebuffer)());

// The desktop takes the screen, and gives it back. Entering also ends the hiding.
void enter_window_mode(uint32_t columns, uint32_t rows);
void leave_window_mode();

// For a kernel that is going down: breaks the lock and turns to painting the framebuffer directly. Whoever then draws
// there calls `flush` afterwards.
void emergency_takeover();

} // namespace drivers::console
