// Bugs on purpose. None of these scenarios ends: the test reads the report.
#include <vector>

#include "base/panic.h"
#include "sched/sched.h"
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
