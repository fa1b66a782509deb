// The commands about the desktop, its speed and the graphics adapter.
#include "base/text.h"
#include "drivers/gpu/gpu.h"
#include "gfx/display.h"
#include "gfx/parallel.h"
#include "gui/compositor.h"
#include "gui/wake.h"
#include "kernel/recovery.h"
#include "kernel/shell/commands.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

constexpr uint32_t DOCK_STEPS = 60;
constexpr uint32_t DRAG_FRAMES = 80;
constexpr uint32_t FULL_FRAMES = 20;
constexpr uint64_t PIXELS_PER_KIB = 1024 / sizeof(uint32_t);

void time_dock() {
    for (const bool cold : {true, false}) {
        if (const auto times = gui::dock_benchmark(DOCK_STEPS, cold))
            log::print("dock {}: {} us/frame, worst {} us\n", cold ? "first hover (cold cache)" : "warm", times->mean,
                       times->maximum);
        else
            log::print("fps dock: the desktop is not running\n");
    }
}

void time_drag() {
    if (const auto mean = gui::drag_benchmark(DRAG_FRAMES))
        log::print("window drag: {} us/frame\n", *mean);
    else
        log::print("fps drag: no window\n");
}

void time_full_frames() {
    const auto times = gui::benchmark(FULL_FRAMES);
    if (!times)
        return log::print("fps bench: the desktop is not running\n");

    const uint64_t speed_up_tenths = times->serial * 10 / std::max<uint64_t>(times->parallel, 1);
    log::print(
        "full scene (compose + present): 1 CPU {} us, {} CPU(s) {} us ({}.{}x) = compose {} us + present {} us\n",
        times->serial, gfx::parallel::WORKERS + 1, times->parallel, speed_up_tenths / 10, speed_up_tenths % 10,
        times->parallel_scene, times->parallel_present);
}

void print_frame_statistics() {
    log::print("full-frame redraw: {} us (budget 16667 us at 60 Hz), write-combining {}\n",
               gfx::display::FULL_FRAME_NS / 1000, gfx::display::WRITE_COMBINED ? "on" : "off");
    if (!gui::RUNNING)
        return log::print("compositor: not running (start it with 'desktop')\n");

    log::print("compositor: {} fps, {} us/frame, {} frames ({} cursor-only), {} KiB scene redraw\n", gui::FPS.load(),
               gui::FRAME_TIME_US.load(), gui::FRAMES.load(), gui::CURSOR_ONLY.load(),
               gui::SCENE_PIXELS / PIXELS_PER_KIB);
}

void print_modes() {
    for (const drivers::gpu::Mode& mode : drivers::gpu::modes())
        log::print("{}  ", mode);
    log::print("\n");
}

void change_mode(std::string_view text) {
    const auto mode = drivers::gpu::parse_mode(text);
    if (!mode)
        return log::print("usage: gpu mode <width>x<height>\n");

    if (const auto changed = drivers::gpu::set_mode(mode->width, mode->height))
        log::print("{}\n", drivers::gpu::describe());
    else
        log::print("gpu: {}\n", changed.error());
}

} // namespace

void cmd_desktop(std::string_view) {
    if (recovery::ACTIVE)
        return log::print("desktop: kurtarma kipinde masaüstü yok (normal açılış için: reboot)\n");

    if (const auto started = gui::start())
        log::print("Desktop started. Type 'console' or close this window to return.\n");
    else
        log::print("desktop: {}\n", started.error());
}

void cmd_console(std::string_view) {
    gui::stop();
}

void cmd_fps(std::string_view benchmark) {
    if (benchmark == "dock")
        time_dock();
    else if (benchmark == "drag")
        time_drag();
    else if (benchmark == "bench")
        time_full_frames();
    else if (benchmark.empty())
        print_frame_statistics();
    else
        print_usage("fps");
}

void cmd_gpu(std::string_view arguments) {
    const auto words = base::words(arguments);
    if (words.empty())
        log::print("{}\n", drivers::gpu::describe());
    else if (words[0] == "modes")
        print_modes();
    else if (words[0] == "mode")
        change_mode(words.size() > 1 ? words[1] : "");
    else
        print_usage("gpu");
}

} // namespace kernel::shell
