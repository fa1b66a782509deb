#include "drivers/usb/waiting.h"

#include "arch/x86_64/tsc.h"
#include "sched/wait.h"

namespace drivers::usb {
namespace {

namespace tsc = arch::x86_64::tsc;

constinit sched::wait::WaitQueue COMPLETIONS;
constinit std::atomic<uint64_t> COMPLETION_GEN{0};

} // namespace

uint64_t now_ms() {
    return tsc::now_ns() / tsc::NS_PER_MS;
}

bool await(Patience patience, uint64_t timeout_ms, base::FunctionRef<bool()> done) {
    const uint64_t deadline = tsc::now_ns() + timeout_ms * tsc::NS_PER_MS;
    if (tsc::spin_until(patience.spin_us * tsc::NS_PER_US, done))
        return true;

    for (;;) {
        // Both are sampled before the test, so that neither a wake-up nor a late completion is missed.
        const uint64_t generation = COMPLETION_GEN;
        const bool expired = tsc::now_ns() >= deadline;
        if (done())
            return true;
        if (expired)
            return false;
        COMPLETIONS.wait_timeout(patience.nap_ms, [&] { return COMPLETION_GEN != generation; });
    }
}

void announce_completions() {
    ++COMPLETION_GEN;
    COMPLETIONS.wake_all();
}

} // namespace drivers::usb
