#include "gfx/display.h"

#include <array>

#include "arch/x86_64/tsc.h"
#include "base/buffer.h"
#include "drivers/console.h"
#include "gfx/cursor.h"
#include "gfx/fast.h"
#include "gfx/parallel.h"
#include "gfx/pixel.h"
#include "gfx/splash.h"
#include "gfx/video_window.h"
#include "log/log.h"
#include "memory/paging.h"

namespace gfx::display {

constinit sched::mutex::Mutex<std::optional<Display>> DISPLAY;
constinit std::atomic<bool> ABANDONED{false};
constinit std::atomic<uint64_t> FULL_FRAME_NS{0};
constinit std::atomic<uint64_t> WRITE_COMBINED{0};
constinit std::atomic<uint64_t> WC_MAPPED{0};

namespace {

using canvas::Rect;
using drivers::framebuffer::Framebuffer;
namespace tsc = arch::x86_64::tsc;

constexpr uint32_t BLANK = 0x0B0E14;
constexpr uint64_t NS_PER_SECOND = 1'000'000'000;

constinit VideoWindow WRITE_COMBINING_WINDOW{memory::WRITE_COMBINING_BASE, memory::paging::WRITE_COMBINING};

void copy_out(Display& display, const Rect& area) {
    const canvas::Canvas back = display.canvas();
    for (int32_t y = area.y; y < area.bottom(); ++y)
        display.output.framebuffer.write_row(area.x, y, back.span(y, area.x, area.right()));
}

// The pointer is laid over each row on its way out, so the back buffer never needs mending.
void draw_pointer(Display& display, const Rect& visible) {
    std::array<uint32_t, cursor::WIDTH> storage;
    const auto row = std::span(storage).first(visible.w);
    for (int32_t y = visible.y; y < visible.bottom(); ++y) {
        fast::copy(row, display.canvas().span(y, visible.x, visible.right()));
        for (int32_t x = visible.x; uint32_t& target : row) {
            const uint32_t colour = cursor::colour_at(x++ - display.cursor->x, y - display.cursor->y);
            target = pixel::blend(target, colour, pixel::alpha(colour));
        }
        display.output.framebuffer.write_row(visible.x, y, row);
    }
}

// Where the software pointer lies on the screen; empty when there is none.
Rect pointer_area(const Display& display) {
    if (!display.cursor || display.output.cursor_hook)
        return {};
    return cursor::area_at(*display.cursor).intersect(display.bounds());
}

// Blank, all damaged, and without an output yet.
base::Result<Display> make_display(Size size) {
    Display display{.width = size.width, .height = size.height};
    if (!base::try_resize(display.back, display.bounds().area()))
        return std::unexpected("out of memory");

    fast::store(display.back, BLANK);
    display.damage.add(display.bounds());
    return display;
}

void repaint_screen(const Output& output) {
    drivers::console::enter_full_screen(output.framebuffer, output.emergency_hook);
    splash::paint(splash::Area::Whole);
}

Framebuffer write_combined(Framebuffer framebuffer) {
    if (const auto physical = memory::paging::translate_in(memory::paging::KERNEL_ROOT, framebuffer.base))
        framebuffer.base =
            map_write_combining(*physical, framebuffer.pitch * framebuffer.height).value_or(framebuffer.base);
    return framebuffer;
}

uint64_t time_full_frame(Display& display) {
    const uint64_t start = tsc::now_ns();
    display.canvas().gradient_v(display.bounds(), BLANK, BLANK);
    display.present();
    return std::max<uint64_t>(tsc::now_ns() - start, 1);
}

} // namespace

uint64_t Display::present() {
    std::vector<Rect> rects = damage.take();
    if (ABANDONED)
        return 0;

    Rect changed;
    for (Rect& rect : rects) {
        rect = rect.intersect(bounds());
        changed = changed.union_(rect);
    }
    std::erase_if(rects, [](const Rect& rect) { return rect.empty(); });

    const std::vector<Rect> pieces = canvas::split_bands(rects);
    parallel::for_each(pieces.size(), [&](uint64_t index) { copy_out(*this, pieces[index]); });

    const Rect pointer = pointer_area(*this);
    const bool moved = std::exchange(cursor_moved, false);
    uint64_t copied = 0;
    bool pointer_overwritten = false;
    for (const Rect& piece : pieces) {
        copied += piece.area();
        pointer_overwritten |= !piece.intersect(pointer).empty();
    }

    if (!pointer.empty() && (moved || pointer_overwritten))
        draw_pointer(*this, pointer);
    if (moved)
        changed = changed.union_(pointer);

    if (output.flush_hook && !changed.empty())
        output.flush_hook(changed);
    if (copied != 0 || moved)
        ++frames;
    return copied;
}

void Display::set_cursor(Cursor position) {
    if (position == cursor)
        return;

    damage.add(pointer_area(*this));
    cursor = position;
    if (output.cursor_hook)
        output.cursor_hook(cursor);
    else
        cursor_moved = true;
}

std::optional<Size> size() {
    return with([](const Display& display) { return Size{display.width, display.height}; });
}

base::Result<> switch_output(Size size, base::FunctionRef<base::Result<Output>()> reprogram) {
    // The back buffer comes first: once the adapter has switched, nothing may fail any more.
    Display replacement = TRY(make_display(size));

    auto display = DISPLAY.lock();
    const auto reprogrammed = reprogram();
    if (!reprogrammed) {
        // The adapter may have wiped the screen on its way back to the old mode.
        if (*display) {
            (*display)->damage.add((*display)->bounds());
            (*display)->present();
        }
        return std::unexpected(reprogrammed.error());
    }
    const Output output = *reprogrammed;
    replacement.output = output;
    if (*display) {
        (*display)->set_cursor(std::nullopt); // a hardware cursor would outlive the display that knows of it
        replacement.frames = (*display)->frames;
    }
    *display = std::move(replacement);
    display.unlock();

    repaint_screen(output);
    return {};
}

std::optional<uint64_t> map_write_combining(uint64_t physical, uint64_t length) {
    const uint64_t offset = physical % memory::PAGE_SIZE;
    const uint64_t pages = memory::pages_for(offset + length);
    if (!memory::paging::PAT_ENABLED || !WRITE_COMBINING_WINDOW.reserve(pages))
        return std::nullopt;

    WRITE_COMBINING_WINDOW.point_at(physical - offset, pages);
    WC_MAPPED = pages * memory::PAGE_SIZE;
    WRITE_COMBINED = 1;
    return WRITE_COMBINING_WINDOW.base() + offset;
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const Framebuffer given = TRY_OR(drivers::console::CONSOLE.lock()->framebuffer, "no framebuffer");
    const Size size{static_cast<int32_t>(given.width), static_cast<int32_t>(given.height)};
    const Output output{write_combined(given)};
    Display display = TRY(make_display(size));
    display.output = output;

    const uint64_t workers = parallel::start();
    TRY(kernel::initcall::self_test("gfx", fast::self_test()));

    const uint64_t frame_ns = time_full_frame(display);
    *DISPLAY.lock() = std::move(display);
    FULL_FRAME_NS = frame_ns;
    repaint_screen(output);

    const std::string_view combining = WRITE_COMBINED ? "on" : "off";
    const uint64_t frame_us = frame_ns / tsc::NS_PER_US;
    log::serial("display: {}x{} back buffer, write-combining {}, full frame {} us (~{} fps), {} render worker(s)\n",
                size.width, size.height, combining, frame_us, NS_PER_SECOND / frame_ns, workers);
    detail.write("{}x{}, WC {}, full frame {} us", size.width, size.height, combining, frame_us);
    return {};
}

} // namespace gfx::display
