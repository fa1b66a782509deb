// The screen. Everything is drawn into a back buffer in RAM, and `present` copies what was damaged to the framebuffer.
// `DISPLAY` guards it all; it is taken before the locks of the render workers, the adapter and the console.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "base/function_ref.h"
#include "base/try.h"
#include "drivers/framebuffer.h"
#include "gfx/canvas.h"
#include "kernel/initcall.h"
#include "sched/mutex.h"

namespace gfx::display {

// Where the pointer is; nothing while it is hidden.
using Cursor = std::optional<canvas::Point>;

struct Size {
    int32_t width;
    int32_t height;

    constexpr bool operator==(const Size&) const = default;
};

// Where frames go. The first two hooks are called with `DISPLAY` held.
struct Output {
    drivers::framebuffer::Framebuffer framebuffer;
    void (*flush_hook)(canvas::Rect changed) = nullptr; // for an adapter that must be told what to show
    void (*cursor_hook)(Cursor cursor) = nullptr;       // for one that draws the pointer itself
    void (*emergency_hook)() = nullptr; // shows the whole framebuffer after a crash, when nothing may sleep
};

struct Display {
    base::Vector<uint32_t> back; // 0x00RRGGBB, width * height; the pointer is never in it
    int32_t width = 0;
    int32_t height = 0;
    canvas::Damage damage; // whoever draws adds to it
    Output output;
    uint64_t frames = 0; // presents that changed something
    Cursor cursor;
    bool cursor_moved = false;

    canvas::Rect bounds() const { return {0, 0, width, height}; }
    canvas::Canvas canvas() { return canvas::Canvas::over(back, width, height); }

    // Shows the damage and the pointer, and returns how many pixels of the back buffer that took.
    uint64_t present();

    void set_cursor(Cursor position);
};

extern sched::mutex::Mutex<std::optional<Display>> DISPLAY; // empty before `init`

extern std::atomic<bool> ABANDONED; // the crash screen has the framebuffer, and nothing is presented any more

extern std::atomic<uint64_t> FULL_FRAME_NS;  // how long the first full frame took; 0 while there is no display
extern std::atomic<uint64_t> WRITE_COMBINED; // 1 once the framebuffer is mapped write-combining
extern std::atomic<uint64_t> WC_MAPPED;      // the bytes so mapped

// Calls `action(display)` under the lock and gives its result, or nothing when there is no display. An action without
// a result gives whether it ran.
template <typename Action>
auto with(Action&& action) {
    const auto display = DISPLAY.lock();
    if constexpr (std::is_void_v<std::invoke_result_t<Action, Display&>>) {
        if (*display)
            action(**display);
        return display->has_value();
    } else {
        return display->transform(action);
    }
}

std::optional<Size> size();

// Changes the mode. `reprogram` runs under the lock, so that no frame is presented while the adapter is between two
// modes, and must leave the old output working when it fails. On success the back buffer is new and blank, the pointer
// is hidden, and the console has the full screen.
base::Result<> switch_output(Size size, base::FunctionRef<base::Result<Output>()> reprogram);

// Maps video memory write-combining, in place of what was mapped so before, and gives its address. A failure leaves
// the earlier mapping as it was. Once there is a display, call it only from `switch_output`.
std::optional<uint64_t> map_write_combining(uint64_t physical, uint64_t length);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace gfx::display
