// Measurements of the running desktop. Each holds the desktop lock throughout and does not wait for vertical blanks.
#include "arch/x86_64/tsc.h"
#include "gui/compositor.h"
#include "gui/runtime/shared.h"

namespace gui {
namespace {

using arch::x86_64::tsc::now_ns;
using arch::x86_64::tsc::NS_PER_US;

struct FrameTime {
    uint64_t scene_ns = 0;
    uint64_t present_ns = 0;
};

// Draws and shows the desktop's damage.
FrameTime timed_frame(Desktop& desktop) {
    const auto frame = [&](gfx::display::Display& display) {
        const uint64_t start = heartbeat(); // The frame loop cannot reassure the watchdog meanwhile.
        compose_frame(desktop, display);
        const uint64_t composed = now_ns();
        display.present();
        return FrameTime{composed - start, now_ns() - composed};
    };
    return gfx::display::with(frame).value();
}

FrameTime mean_full_frame(Desktop& desktop, uint32_t frames, bool parallel) {
    PARALLEL = parallel;

    FrameTime total;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        desktop.damage.add(desktop.screen_rect());
        const FrameTime time = timed_frame(desktop);
        total.scene_ns += time.scene_ns;
        total.present_ns += time.present_ns;
    }
    return {total.scene_ns / frames, total.present_ns / frames};
}

} // namespace

std::optional<FullFrameTimes> benchmark(uint32_t frames) {
    const auto desktop = DESKTOP.lock();
    if (!*desktop)
        return std::nullopt;

    const FrameTime serial = mean_full_frame(**desktop, std::max(frames, 1u), false);
    const FrameTime parallel = mean_full_frame(**desktop, std::max(frames, 1u), true);
    const uint64_t scene = parallel.scene_ns / NS_PER_US;
    const uint64_t present = parallel.present_ns / NS_PER_US;
    return FullFrameTimes{serial.scene_ns / NS_PER_US + serial.present_ns / NS_PER_US, scene + present, scene, present};
}

std::optional<SweepTimes> dock_benchmark(uint32_t steps, bool cold) {
    constexpr uint64_t FRAME_MS = 16;

    const auto guard = DESKTOP.lock();
    if (!*guard)
        return std::nullopt;

    Desktop& desktop = **guard;
    if (cold)
        desktop.icon_cache.clear();

    const Rect slab = desktop.dock_background();
    const Point pointer = desktop.last_pointer;
    const bool was_in_dock = std::exchange(desktop.pointer_in_dock, true);

    steps = std::max(steps, 2u);
    uint64_t total_ns = 0;
    uint64_t longest_ns = 0;
    for (int64_t step = 0; step < steps; ++step) {
        desktop.frame_ms += FRAME_MS;
        desktop.last_pointer = {static_cast<int32_t>(slab.x + slab.w * step / steps), slab.y + slab.h / 2};

        const uint64_t start = now_ns();
        desktop.animate_dock();
        timed_frame(desktop);
        const uint64_t elapsed = now_ns() - start;
        total_ns += elapsed;
        longest_ns = std::max(longest_ns, elapsed);
    }

    desktop.last_pointer = pointer;
    desktop.pointer_in_dock = was_in_dock;
    desktop.animate_dock();
    wake();
    return SweepTimes{total_ns / steps / NS_PER_US, longest_ns / NS_PER_US};
}

namespace {

// Moves the active window to and fro, and back where it was.
uint64_t mean_drag_frame(Desktop& desktop, const Window& window, uint32_t frames) {
    constexpr int32_t PERIOD = 40;
    constexpr int32_t STEP = 8;

    const Point origin{window.x, window.y};

    frames = std::max(frames, 2u);
    uint64_t total_ns = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const auto phase = static_cast<int32_t>(frame % PERIOD);
        const int32_t distance = STEP * std::min(phase, PERIOD - phase);
        desktop.drag_window(window.id, {origin.x + distance, origin.y + distance / 2});

        const FrameTime time = timed_frame(desktop);
        total_ns += time.scene_ns + time.present_ns;
    }

    desktop.drag_window(window.id, origin);
    timed_frame(desktop);
    return total_ns / frames / NS_PER_US;
}

} // namespace

std::optional<uint64_t> drag_benchmark(uint32_t frames) {
    const auto guard = DESKTOP.lock();
    const Window* window = *guard ? (*guard)->active_window() : nullptr;
    if (!window || window->full_frame)
        return std::nullopt;
    return mean_drag_frame(**guard, *window, frames);
}

std::optional<StackedTimes> stacked_benchmark(uint32_t count, uint32_t frames, Stacking stacking) {
    constexpr int32_t WIDTH = 400, HEIGHT = 300;
    constexpr int32_t PER_ROW = 10, ROWS = 5, STEP_DOWN = 8;

    const auto guard = DESKTOP.lock();
    if (!*guard || !(*guard)->active_window() || (*guard)->active_window()->full_frame)
        return std::nullopt;
    Desktop& desktop = **guard;

    // Windows of no program, in the desktop's own cascade; only the compositor ever sees them.
    std::vector<WindowId> added;
    for (uint32_t index = 1; index < count; ++index) {
        auto pixels = try_image(WIDTH, HEIGHT);
        if (!pixels)
            break;
        std::ranges::fill(pixels->pixels, 0xFF203040 + index * 0x010203);
        added.push_back(desktop.add_window({.title = base::format("Pencere {}", index), .pixels = std::move(*pixels)}));
    }

    // Each row steps right and a little down, so that every bar shows at least its left end.
    const Window& own = *desktop.active_window();
    const WindowId own_id = own.id;
    const Point own_place{own.x, own.y};
    if (stacking == Stacking::TitlesShowing) {
        const Size screen = desktop.screen;
        const int32_t row_height = std::max(0, screen.h - panel_height() - HEIGHT - 80) / ROWS;
        const int32_t column_width = std::max(0, screen.w - WIDTH) / PER_ROW;
        std::vector<WindowId> order = added;
        order.push_back(own_id);
        for (size_t index = 0; index < order.size(); ++index) {
            const auto row = static_cast<int32_t>(index / PER_ROW % ROWS);
            const auto column = static_cast<int32_t>(index % PER_ROW);
            desktop.drag_window(order[index],
                                {column * column_width, panel_height() + row * row_height + column * STEP_DOWN});
        }
    }

    const FrameTime scene = mean_full_frame(desktop, std::max(frames, 1u), true);
    const uint64_t drag = mean_drag_frame(desktop, *desktop.active_window(), std::max(frames, 2u));
    for (const WindowId id : added)
        desktop.remove_window(id);
    desktop.drag_window(own_id, own_place);
    timed_frame(desktop);
    wake();
    return StackedTimes{static_cast<uint32_t>(added.size() + 1), (scene.scene_ns + scene.present_ns) / NS_PER_US, drag};
}

} // namespace gui
