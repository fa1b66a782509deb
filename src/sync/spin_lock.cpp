// Spin locks. The interrupt flag is saved by processor rather than by lock, so locks may be released in any order.
#include "sync/spin_lock.h"

#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/tsc.h"
#include "base/panic.h"

inline namespace kovra_os {
namespace sync {
namespace {

using namespace arch::x86_64;

void enter_section() {
    const bool were_enabled = interrupts::enabled();
    interrupts::disable();

    percpu::Cpu& cpu = percpu::current();
    if (cpu.atomic_depth++ == 0)
        cpu.interrupts_were_enabled = were_enabled;
}

void leave_section() {
    percpu::Cpu& cpu = percpu::current();
    if (--cpu.atomic_depth == 0 && cpu.interrupts_were_enabled)
        interrupts::enable();
}

uint16_t this_cpu() {
    return percpu::index() + 1;
}

} // namespace

bool RawSpinLock::try_take() {
    uint16_t expected = NOBODY;
    return holder_.load(std::memory_order_relaxed) == NOBODY &&
           holder_.compare_exchange_strong(expected, this_cpu(), std::memory_order_acquire);
}

void RawSpinLock::lock() {
    enter_section();
    while (!try_take()) {
        if (holder_.load(std::memory_order_relaxed) == this_cpu())
            base::panic("a spin lock was taken twice by one processor");
        cpu::pause();
    }
}

bool RawSpinLock::try_lock_for(uint64_t nanoseconds) {
    enter_section();
    if (try_take() || tsc::spin_until(nanoseconds, [this] { return try_take(); }))
        return true;

    leave_section();
    return false;
}

void RawSpinLock::unlock() {
    holder_.store(NOBODY, std::memory_order_release);
    leave_section();
}

} // namespace sync
} // namespace kovra_os
