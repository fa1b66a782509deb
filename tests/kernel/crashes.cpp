// Bugs on purpose. None of these scenarios ends: the test reads the report.
#include <vector>

#include "arch/x86_64/cpu.h"
#include "base/panic.h"
#include "drivers/console.h"
#include "drivers/serial.h"
#include "gfx/display.h"
#include "gui/compositor.h"
#include "memory/heap.h"
#include "sched/sched.h"
#include "sched/scheduler.h"
#include "sync/spin_lock.h"
#include "tests/kernel/scenario.h"

[[gnu::noinline]] static uint64_t descend(uint64_t depth) {
    volatile uint64_t keeps_the_frame = depth;
    return depth == UINT64_MAX ? 0 : descend(depth + 1) + keeps_the_frame;
}

SCENARIO(stack_overflow) {
    CHECK(descend(0));
}

SCENARIO(index_out_of_range) {
    CHECK(arguments[arguments.size()].empty());
}

SCENARIO(panic) {
    base::panic("the scenario asked for it");
}

SCENARIO(double_lock) {
    sync::SpinLock<> lock;
    const auto first = lock.lock();
    const auto second = lock.lock();
}

SCENARIO(sleep_under_lock) {
    sync::SpinLock<> lock;
    const auto held = lock.lock();
    sched::sleep_ms(1000);
}

SCENARIO(panic_under_every_lock) {
    const auto heap = memory::heap::ALLOCATOR.lock();
    const auto scheduler = sched::SCHED.lock();
    const auto console = drivers::console::CONSOLE.lock();
    const auto port = drivers::serial::COM1_PORT.lock();
    base::panic("nothing is left to report with");
}

SCENARIO(hang_under_scheduler_lock) {
    sched::spawn_pinned("culprit", 0, [] {
        // Long enough for the other processor to be back in the watchdog.
        sched::sleep_ms(1000);

        const auto scheduler = sched::SCHED.lock();
        for (;;)
            arch::x86_64::cpu::pause();
    });
}

SCENARIO(desktop_hang) {
    while (gui::FRAMES == 0)
        sched::sleep_ms(10);

    const auto display = gfx::display::DISPLAY.lock();
    for (;;)
        sched::park();
}
