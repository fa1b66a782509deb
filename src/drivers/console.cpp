#include "drivers/console.h"

#include <algorithm>
#include <atomic>

#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/tsc.h"
#include "base/math.h"
#include "boot/boot.h"
#include "drivers/font.h"
#include "gfx/display.h"
#include "sched/sched.h"

namespace drivers::console {

constinit sync::SpinLock<Console> CONSOLE;

namespace {

using framebuffer::Framebuffer;
using gfx::canvas::Rect;

constexpr uint32_t MARGIN = 8;

bool paints_in(const Console& console, Mode mode) {
    return console.mode == mode && !console.hidden && console.framebuffer;
}

// The two below paint the real framebuffer or the display's back buffer, and return the area that they changed.

Rect wipe_if_stale(Console& console, const Framebuffer& target) {
    if (console.painted_generation == console.generation)
        return {};

    console.painted_generation = console.generation;
    console.forget_shown();
    target.fill_rect(0, 0, target.width, target.height, BACKGROUND);
    return {0, 0, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)};
}

Rect paint_row(Console& console, const Framebuffer& target, uint32_t row) {
    const auto [first_column, cells] = console.take_changes(row);
    const int32_t cell_width = font::WIDTH * console.scale;
    const int32_t cell_height = font::HEIGHT * console.scale;

    Rect painted{static_cast<int32_t>(MARGIN + first_column * cell_width),
                 static_cast<int32_t>(MARGIN + row * cell_height), 0, cell_height};
    for (const Cell& cell : cells) {
        const Rgb ink = cell.under_cursor ? BACKGROUND : cell.colour;
        const Rgb paper = cell.under_cursor ? cell.colour : BACKGROUND;
        target.draw_glyph(painted.right(), painted.y, cell.code, ink, paper, console.scale);
        painted.w += cell_width;
    }
    return painted;
}

void paint_framebuffer(Console& console) {
    wipe_if_stale(console, *console.framebuffer);
    for (uint32_t row = 0; row < console.rows(); ++row)
        paint_row(console, *console.framebuffer, row);

    if (console.show_framebuffer)
        console.show_framebuffer();
}

void paint_display(gfx::display::Display& display) {
    const auto back =
        Framebuffer::packed(reinterpret_cast<uint64_t>(display.back.data()), display.width, display.height);

    // The lock is taken row by row, so that interrupts are never off for long.
    for (uint32_t row = 0;; ++row) {
        const auto console = CONSOLE.lock();
        if (!paints_in(*console, Mode::FullScreen) || row >= console->rows())
            break;
        if (row == 0)
            display.damage.add(wipe_if_stale(*console, back));
        display.damage.add(paint_row(*console, back, row));
    }
    display.present();
}

// Output can come far faster than a screen refreshes: a long listing prints thousands of lines a second, and each line
// that scrolls changes every row. So on the display the console is painted at most once a refresh. A flush that comes
// sooner is left to the painter thread, which paints once the refresh is due, and so shows the latest text. The serial
// port and the boot log get every byte as it comes; only the pictures in between are skipped.
constexpr uint64_t REFRESH_NS = 16'666'667;

void painter();

struct Painter {
    std::atomic<uint64_t> last_paint_ns{0};
    std::atomic<bool> pending{false};
    sched::ThreadOnDemand thread{"console", painter};
};

constinit Painter PAINTER;

// Whether the caller may paint now: the last paint was a refresh ago, and no other caller took this one.
bool claim_paint() {
    uint64_t last = PAINTER.last_paint_ns;
    const uint64_t now = arch::x86_64::tsc::now_ns();
    return now - last >= REFRESH_NS && PAINTER.last_paint_ns.compare_exchange_strong(last, now);
}

void paint_claimed() {
    PAINTER.pending = false;
    gfx::display::with(paint_display);
}

void painter() {
    for (;;) {
        while (!PAINTER.pending)
            sched::park();
        const uint64_t due = PAINTER.last_paint_ns + REFRESH_NS;
        if (const uint64_t now = arch::x86_64::tsc::now_ns(); now < due)
            sched::sleep_ms(base::div_ceil(due - now, arch::x86_64::tsc::NS_PER_MS));
        if (PAINTER.pending && claim_paint())
            paint_claimed();
    }
}

void paint_display_soon() {
    if (claim_paint())
        return paint_claimed();
    if (!PAINTER.thread.ready()) // early in the boot, every flush paints
        return paint_claimed();
    if (!PAINTER.pending.exchange(true))
        sched::wake(PAINTER.thread.id());
}

void fill_screen(Console& console, Mode mode) {
    console.mode = mode;
    ++console.generation;
    if (!console.framebuffer)
        return;

    console.scale = font::scale_for(console.framebuffer->height);
    const auto grid = Console::full_screen_grid(console.framebuffer->width, console.framebuffer->height, console.scale);
    console.resize(grid.columns, grid.rows);
}

} // namespace

GridSize Console::full_screen_grid(uint64_t width, uint64_t height, uint32_t scale) {
    const auto cells_in = [&](uint64_t pixels, uint32_t cell, uint32_t most) {
        return static_cast<uint32_t>(
            std::min<uint64_t>(base::saturating_sub(pixels, 2 * MARGIN) / (cell * scale), most));
    };
    return {cells_in(width, font::WIDTH, MAX_COLUMNS), cells_in(height, font::HEIGHT, MAX_ROWS)};
}

void init() {
    const auto console = CONSOLE.lock();
    console->colour = NORMAL_TEXT;
    console->framebuffer = boot::FRAMEBUFFER.transform([](const boot::Framebuffer& given) {
        return Framebuffer{given.address,   given.width,       given.height,    given.pitch,
                           given.red.shift, given.green.shift, given.blue.shift};
    });
    fill_screen(*console, Mode::Direct);
}

void set_colour(Rgb colour) {
    CONSOLE.lock()->colour = colour;
}

void clear() {
    CONSOLE.lock()->clear();
    flush();
}

void set_cursor(bool shown) {
    CONSOLE.lock()->set_cursor(shown);
    flush();
}

void move_cursor(int64_t delta) {
    CONSOLE.lock()->move_cursor(delta);
    flush();
}

void flush() {
    auto console = CONSOLE.lock();
    if (paints_in(*console, Mode::Direct))
        return paint_framebuffer(*console);

    const bool full_screen = paints_in(*console, Mode::FullScreen);
    console.unlock();

    if (full_screen && arch::x86_64::interrupts::enabled())
        paint_display_soon();
}

void set_hidden(bool hidden) {
    auto console = CONSOLE.lock();
    console->hidden = hidden;
    ++console->generation;
    console.unlock();
    flush();
}

void enter_full_screen(const Framebuffer& framebuffer, void (*show_framebuffer)()) {
    auto console = CONSOLE.lock();
    console->framebuffer = framebuffer;
    console->show_framebuffer = show_framebuffer;
    fill_screen(*console, Mode::FullScreen);
    console.unlock();
    flush();
}

void enter_window_mode(uint32_t columns, uint32_t rows) {
    const auto console = CONSOLE.lock();
    console->mode = Mode::Window;
    console->hidden = false;
    ++console->generation;
    console->resize(columns, rows);
}

void leave_window_mode() {
    fill_screen(*CONSOLE.lock(), Mode::FullScreen);
    flush();
}

void emergency_takeover() {
    CONSOLE.force_unlock();
    const auto console = CONSOLE.lock();
    if (console->mode != Mode::Direct || console->hidden)
        fill_screen(*console, Mode::Direct);
    console->hidden = false;
}

} // namespace drivers::console
