// The display, its adapters and the splash. At each `show`, tests/system/test_display.py compares the screen with the
// back buffer.
#include "gfx/display.h"

#include <algorithm>

#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "base/text.h"
#include "drivers/console.h"
#include "drivers/gpu/gpu.h"
#include "gfx/cursor.h"
#include "gfx/parallel.h"
#include "gfx/splash.h"
#include "gui/wake.h"
#include "log/log.h"
#include "tests/kernel/scenario.h"
#include "tests/support/scene.h"

namespace {

namespace display = gfx::display;
namespace gpu = drivers::gpu;
namespace port = arch::x86_64::port;
using gfx::canvas::Point;
using gfx::canvas::Rect;

// The test writes to the serial port's scratch register when it has seen enough.
constexpr uint16_t GO_ON_PORT = 0x3FF;

void wait_for_test(std::string_view announcement, auto meanwhile) {
    port::outb(GO_ON_PORT, 0);
    log::serial("{}\n", announcement);
    while (port::inb(GO_ON_PORT) == 0) {
        meanwhile();
        sched::sleep_ms(20);
    }
}

// As the desktop does, so that the console paints no more.
void take_screen() {
    drivers::console::enter_window_mode(96, 28);
}

void show(std::string_view label) {
    const auto summary = display::with([](display::Display& screen) {
        return base::format("{}x{} {:08x}", screen.width, screen.height, support::picture_checksum(screen.back));
    });
    wait_for_test(base::format("screen {} {}", *summary, label), [] {});
}

int32_t random_below(int32_t limit) {
    static uint64_t state = 1;
    state = state * 6364136223846793005 + 1442695040888963407;
    return (state >> 33) % limit;
}

// On the screen or across its edges.
Point random_point(const display::Display& screen) {
    return {random_below(screen.width + 40) - 30, random_below(screen.height + 40) - 30};
}

void scribble(display::Display& screen, Point corner, int32_t largest) {
    const Rect area{corner.x, corner.y, random_below(largest), random_below(largest)};
    screen.canvas().fill(area, 0xC0000000 | random_below(1 << 24));
    screen.damage.add(area);
}

// Whether video memory holds what a full redraw would put there.
bool is_up_to_date(display::Display& screen) {
    gfx::png::Image expected{screen.back, screen.width, screen.height};
    if (screen.cursor && !screen.output.cursor_hook) {
        constexpr int32_t SIZE = gfx::cursor::HARDWARE_SIZE;
        gfx::canvas::Canvas::over(expected).blend_image(gfx::cursor::argb_image(), SIZE, SIZE, screen.cursor->x,
                                                        screen.cursor->y);
    }
    const auto* video_memory = reinterpret_cast<const uint32_t*>(screen.output.framebuffer.base);
    return std::ranges::equal(expected.pixels, std::span(video_memory, expected.pixels.size()));
}

void present_random_frame(display::Display& screen) {
    for (int32_t count = random_below(4) == 0 ? 20 : random_below(3); count > 0; --count)
        scribble(screen, random_point(screen), 200);
    if (screen.cursor && random_below(2) == 0)
        scribble(screen, {screen.cursor->x - 5, screen.cursor->y - 5}, 20);

    if (random_below(2) == 0)
        screen.set_cursor(random_below(5) == 0 ? display::Cursor{} : random_point(screen));
    screen.present();
}

// Switches while the console is being printed to.
base::Result<> switch_mode(gpu::Mode mode) {
    base::Result<> outcome;
    std::atomic<bool> switched{false};
    scenario::in_parallel(2, [&](size_t role) {
        if (role == 0) {
            outcome = gpu::set_mode(mode.width, mode.height);
            switched = true;
        }
        for (int line = 0; role == 1 && !switched && line < 20; ++line)
            log::print("line {} on the way to {}\n", line, mode);
    });
    return outcome;
}

// Enabling a BGA mode must wipe video memory; one that keeps it shows the old picture under the new pitch for a frame.
bool bga_wipes_on_enable() {
    constexpr uint16_t INDEX_PORT = 0x1CE, DATA_PORT = 0x1CF, ENABLE = 4, KEEP_MEMORY = 0x80;
    if (*gpu::ADAPTER.lock() != gpu::Adapter::Bga)
        return true;
    port::outw(INDEX_PORT, ENABLE);
    return !(port::inw(DATA_PORT) & KEEP_MEMORY);
}

} // namespace

SCENARIO(scene) {
    log::serial("scene {:08x}\n", support::scene_checksum());
}

SCENARIO(render_workers) {
    CHECK(gfx::parallel::WORKERS == *sched::online_cpus() - 1);
    scenario::in_parallel(3, [](size_t) {
        for (uint64_t count = 0; count < 100; ++count) {
            std::vector<std::atomic<int>> calls(count);
            gfx::parallel::for_each(count, [&](uint64_t index) {
                arch::x86_64::tsc::busy_wait_us(5);
                ++calls[index];
            });
            CHECK(std::ranges::all_of(calls, [](const auto& made) { return made == 1; }));
        }
    });
}

SCENARIO(damage) {
    take_screen();
    display::with([](display::Display& screen) {
        for (int frame = 1; frame <= 120; ++frame) {
            present_random_frame(screen);
            if (frame % 10 == 0)
                CHECK(is_up_to_date(screen));
        }

        screen.set_cursor(std::nullopt);
        screen.present();
        const uint64_t frames = screen.frames;
        screen.damage.add({-50, 0, 50, 50});
        CHECK(screen.present() == 0 && screen.frames == frames);
    });
    show("damage");
}

// Asks for each mode given, or else for each that the adapter offers.
SCENARIO(modes) {
    for (const gpu::Mode mode : arguments.empty() ? gpu::modes() : gpu::parse_modes(arguments[0])) {
        drivers::console::leave_window_mode();
        const auto outcome = switch_mode(mode);
        CHECK(bga_wipes_on_enable());

        take_screen();
        display::with([](display::Display& screen) {
            scribble(screen, {screen.width - 100, screen.height - 100}, 400);
            screen.present();
        });
        show(base::format("{}: {}", mode, outcome.error_or("ok")));
    }
}

SCENARIO(mode_changes_leak_nothing) {
    gui::RUNNING = true;
    CHECK(gpu::set_mode(800, 600).error_or("") == "close the desktop first");
    gui::RUNNING = false;

    scenario::check_no_leak([] {
        CHECK(gpu::set_mode(800, 600));
        CHECK(gpu::set_mode(640, 480));
    });
}

// Again and again, since the shell may clear the screen as it starts.
SCENARIO(console_text) {
    drivers::console::leave_window_mode();
    wait_for_test("console ready", [] {
        drivers::console::clear();
        log::print("\x1B[96mçÇşŞğĞıİöÖüÜé\x1B[0m Kovra\n");
        sched::sleep_ms(300);
    });
}

// Lines that come faster than the screen refreshes are painted once a refresh, not once a line; and the text that
// came last is painted though nothing follows it.
SCENARIO(console_flood) {
    constexpr uint64_t REFRESH_NS = 16'666'667;
    const auto frames = [] { return *display::with([](display::Display& screen) { return screen.frames; }); };
    drivers::console::leave_window_mode();
    sched::sleep_ms(50);

    const uint64_t start_ns = arch::x86_64::tsc::now_ns();
    const uint64_t before = frames();
    for (int line = 0; line < 3000; ++line)
        log::print("satır {} of a listing that scrolls\n", line);
    drivers::console::clear();
    log::print("\x1B[96mçÇşŞğĞıİöÖüÜé\x1B[0m Kovra\n");
    const uint64_t painted = frames() - before;
    const uint64_t refreshes = (arch::x86_64::tsc::now_ns() - start_ns) / REFRESH_NS;
    log::serial("console flood: {} frames in {} refreshes\n", painted, refreshes);
    CHECK(painted <= refreshes + 2);
    wait_for_test("console ready", [] {});
}

// With a mode given, the splash is also seen after a change to it.
SCENARIO(splash) {
    drivers::console::leave_window_mode();
    gfx::splash::begin();
    gfx::splash::progress(1, 4);
    gfx::splash::set_step("Açılıyor");
    show("splash");

    for (const gpu::Mode mode : gpu::parse_modes(base::join(arguments, ","))) {
        CHECK(gpu::set_mode(mode.width, mode.height));
        show("splash");
    }
    gfx::splash::finish();
    show("splash");
    drivers::console::set_hidden(false);
}

// For the benchmark: the median time of a full present in each mode given.
SCENARIO(present_speed) {
    for (const gpu::Mode mode : gpu::parse_modes(arguments[0])) {
        CHECK(gpu::set_mode(mode.width, mode.height));
        take_screen();

        std::array<uint64_t, 101> times_ns;
        for (uint64_t& time_ns : times_ns) {
            sched::sleep_ms(10);
            display::with([&](display::Display& screen) {
                const uint64_t start = arch::x86_64::tsc::now_ns();
                screen.damage.add(screen.bounds());
                screen.present();
                time_ns = arch::x86_64::tsc::now_ns() - start;
            });
        }

        const auto median = times_ns.begin() + times_ns.size() / 2;
        std::ranges::nth_element(times_ns, median);
        log::serial("present {}: {} us\n", mode, *median / arch::x86_64::tsc::NS_PER_US);
    }
}
