#include "drivers/wait.h"

#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/tsc.h"
#include "base/math.h"
#include "sched/sched.h"

namespace drivers {
namespace {

using namespace arch::x86_64;

// A sleep lasts a tick at least, so anything shorter is spun.
constexpr uint64_t TICK_US = 1000;

// How long a waiter sleeps before it looks again, in case its interrupt was lost.
constexpr uint64_t LOOK_AGAIN_MS = 20;
// How long a signal's waiter watches for a quick answer before it sleeps.
constexpr uint64_t QUICK_ANSWER_US = 150;

bool may_sleep() {
    return sched::RUNNING && interrupts::enabled();
}

} // namespace

bool wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done) {
    const uint64_t timeout_ns = timeout_ms * tsc::NS_PER_MS;
    if (!may_sleep())
        return tsc::spin_until(timeout_ns, done);

    const uint64_t start = tsc::now_ns();
    if (tsc::spin_until(TICK_US * tsc::NS_PER_US, done))
        return true;
    for (bool expired = false; !expired;) {
        sched::sleep_ms(1);
        expired = tsc::now_ns() - start >= timeout_ns;
        if (done())
            return true;
    }
    return false;
}

void Signal::raise(uint32_t bits) {
    bits_.fetch_or(bits);
    raised_.fetch_add(1);
    queue_.wake_all();
}

bool Signal::wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done, base::FunctionRef<bool()> answered) {
    if (!connected_ || !may_sleep())
        return drivers::wait_until(timeout_ms, done);

    const uint64_t start = tsc::now_ns();
    const uint64_t before = raised_;
    tsc::spin_until(QUICK_ANSWER_US * tsc::NS_PER_US, [&] { return raised_ != before || answered(); });
    for (;;) {
        // Read before `done`, so that an interrupt that comes after it is not slept through.
        const uint64_t seen = raised_;
        if (done())
            return true;
        const uint64_t elapsed_ms = (tsc::now_ns() - start) / tsc::NS_PER_MS;
        if (elapsed_ms >= timeout_ms)
            return false;
        queue_.wait_timeout(std::min(LOOK_AGAIN_MS, timeout_ms - elapsed_ms), [&] { return raised_ != seen; });
    }
}

void delay_us(uint64_t microseconds) {
    if (microseconds >= TICK_US && may_sleep())
        sched::sleep_ms(base::div_ceil(microseconds, 1000));
    else
        tsc::busy_wait_us(microseconds);
}

} // namespace drivers
