// The desktop as the rest of the kernel sees it: starting and stopping it, its statistics, benchmarks and settings.
// docs/desktop.md tells how it is put together.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "base/try.h"
#include "gui/wake.h"

namespace gui {

// Starts the thread "compositor", which takes over the screen and the keyboard.
base::Result<> start();

// Ends the desktop and waits until the console has the screen again.
void stop();
void wait_stopped();

extern std::atomic<uint64_t> FRAMES;        // presented since the last start
extern std::atomic<uint64_t> FPS;           // in the last second
extern std::atomic<uint64_t> FRAME_TIME_US; // their mean, without the wait for the vertical blank
extern std::atomic<uint64_t> SCENE_PIXELS;  // redrawn since boot
extern std::atomic<uint64_t> CURSOR_ONLY;   // frames since boot in which only the pointer moved
extern std::atomic<uint64_t> PASSES;        // of the frame loop since boot, whether or not they drew anything

// The benchmarks draw real frames while the frame loop is held off, and give nothing without a desktop.
// All times are microseconds for one frame.

struct FullFrameTimes {
    uint64_t serial;
    uint64_t parallel;
    uint64_t parallel_scene;
    uint64_t parallel_present;
};

struct SweepTimes {
    uint64_t mean;
    uint64_t maximum;
};

// Redraws the whole screen, on one processor and then on all.
std::optional<FullFrameTimes> benchmark(uint32_t frames);

// Sweeps the pointer across the dock; when `cold`, with no icon cached.
std::optional<SweepTimes> dock_benchmark(uint32_t steps, bool cold);

// Moves the top window to and fro. Also nothing when no window is visible.
std::optional<uint64_t> drag_benchmark(uint32_t frames);

struct StackedTimes {
    uint32_t windows;
    uint64_t scene;
    uint64_t drag;
};

// How the windows of a stack lie: in the desktop's own cascade, where those below hide under those above, or in rows
// that leave every window's title bar showing.
enum class Stacking { Cascade, TitlesShowing };

// The full scene and the drag of the top window with `count` windows stacked: the active one and windows of 400x300
// of no program, which are taken away again.
std::optional<StackedTimes> stacked_benchmark(uint32_t count, uint32_t frames, Stacking stacking = Stacking::Cascade);

// Applies one setting command on behalf of a user.
base::Result<> set(std::string_view key, std::string_view value, uint32_t uid);

// The preferences and the state of the machine as key=value lines; nothing without a desktop.
std::optional<std::string> query();

} // namespace gui
