#include "fs/guard.h"

#include "arch/x86_64/pit.h"
#include "fs/path.h"
#include "sched/sched.h"

namespace fs {

constinit std::atomic<uint64_t> GUARD_OWNER{0};

bool guarded(std::string_view path, bool with_ancestors) {
    if (const uint64_t owner = GUARD_OWNER; owner != 0 && owner == sched::current_thread_id())
        return false;

    path = without_trailing_slashes(path);
    return path == PROTECTED_FILE || (with_ancestors && is_below(PROTECTED_FILE, path));
}

bool take_guard() {
    const uint64_t self = sched::current_thread_id();
    const uint64_t deadline = arch::x86_64::pit::uptime_ms() + GUARD_WAIT_MS;
    for (uint64_t nobody = 0; !GUARD_OWNER.compare_exchange_strong(nobody, self); nobody = 0) {
        if (arch::x86_64::pit::uptime_ms() >= deadline)
            return false;
        sched::sleep_ms(1);
    }
    return true;
}

} // namespace fs
