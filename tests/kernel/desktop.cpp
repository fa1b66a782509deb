// The desktop from inside the kernel: stopping and starting it, and the figures of its benchmark.
#include "arch/x86_64/pit.h"
#include "gui/compositor.h"
#include "gui/runtime/app_starter.h"
#include "kernel/users.h"
#include "log/log.h"
#include "memory/layout.h"
#include "memory/pmm.h"
#include "tests/kernel/scenario.h"

namespace {

void wait_for_first_frame() {
    while (gui::FRAMES == 0)
        sched::sleep_ms(1);
}

// Only a desktop with a visible window can be dragged.
void wait_for_window() {
    while (!gui::drag_benchmark(0))
        sched::sleep_ms(100);
}

} // namespace

SCENARIO(desktop_restart) {
    wait_for_window();
    CHECK(gui::start().error() == "desktop is already running");

    gui::stop();
    CHECK(!gui::RUNNING && !gui::query() && !gui::benchmark(1) && !gui::dock_benchmark(1, false));
    CHECK(gui::set("dark", "0", 0).error() == "desktop is not running");

    CHECK(gui::start());
    wait_for_window();
}

// A program asked for just before the sign-out, and the welcome wizard that the session thread starts only after a
// pause, belong to a session that has ended by the time they would run: they start as that user or not at all.
SCENARIO(desktop_sign_out_race) {
    while (!kernel::users::current_session())
        sched::sleep_ms(1);

    gui::apps::spawn_with("pane", {});
    kernel::users::end_session();
    sched::sleep_ms(1500);
}

SCENARIO(desktop_at_rest) {
    constexpr uint64_t SECONDS = 10;

    wait_for_first_frame();
    log::serial("figure login_ms {}\n", arch::x86_64::pit::uptime_ms());

    sched::sleep_ms(2500);
    const uint64_t passes = gui::PASSES;
    sched::sleep_ms(SECONDS * 1000);
    log::serial("figure wakes_per_minute {}\n", (gui::PASSES - passes) * 60 / SECONDS);
    log::serial("figure free_kib {}\n", memory::pmm::usage().free_frames * memory::PAGE_SIZE / 1024);
}

// The best of a few rounds, since other work on the host only ever adds time.
SCENARIO(desktop_frames) {
    wait_for_window();
    sched::sleep_ms(3000);

    for (int round = 0; round < 5; ++round) {
        const gui::FullFrameTimes full = gui::benchmark(20).value();
        log::serial("figure scene_us {}\nfigure serial_scene_us {}\n", full.parallel, full.serial);
        log::serial("figure drag_us {}\n", gui::drag_benchmark(80).value());
        log::serial("figure dock_us {}\n", gui::dock_benchmark(60, false).value().mean);
    }
    for (int round = 0; round < 3; ++round) {
        for (const uint32_t count : {1u, 10u, 20u, 50u}) {
            const gui::StackedTimes stacked = gui::stacked_benchmark(count, 20).value();
            log::serial("figure stacked_{}_scene_us {}\nfigure stacked_{}_drag_us {}\n", stacked.windows, stacked.scene,
                        stacked.windows, stacked.drag);
        }
        for (const uint32_t count : {20u, 50u}) {
            const gui::StackedTimes titled = gui::stacked_benchmark(count, 20, gui::Stacking::TitlesShowing).value();
            log::serial("figure titled_{}_scene_us {}\nfigure titled_{}_drag_us {}\n", titled.windows, titled.scene,
                        titled.windows, titled.drag);
        }
    }
}
