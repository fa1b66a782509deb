// The kernel's locks for host tests, which have one thread. They catch what would hang or panic the kernel.
#include "tests/support/locks.h"

#include "base/panic.h"
#include "sched/mutex.h"
#include "sync/spin_lock.h"

namespace {

int spin_locks_held = 0;

} // namespace

int support::spin_locks_held() {
    return ::spin_locks_held;
}

void kovra_os::sync::RawSpinLock::lock() {
    base::ensure(holder_.exchange(1) == NOBODY, "spin lock taken twice");
    ++spin_locks_held;
}

void kovra_os::sync::RawSpinLock::unlock() {
    holder_ = NOBODY;
    --spin_locks_held;
}

void sched::mutex::RawMutex::lock() {
    base::ensure(spin_locks_held == 0, "mutex taken under a spin lock");
    base::ensure(holder_.exchange(1) == 0, "mutex taken twice");
}

bool sched::mutex::RawMutex::try_lock() {
    return holder_.exchange(1) == 0;
}

void sched::mutex::RawMutex::unlock() {
    holder_ = 0;
}
