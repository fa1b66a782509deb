// The sleeping lock.
#include "sched/mutex.h"

#include "base/panic.h"

namespace sched::mutex {

void RawMutex::lock() {
    assert_may_sleep();
    while (!try_lock()) {
        if (holder_.load(std::memory_order_relaxed) == current_thread_id() + 1)
            base::panic("a mutex was taken twice by one thread");
        waiters_.wait_until([this] { return holder_ == NOBODY; });
    }
}

bool RawMutex::try_lock() {
    ThreadId expected = NOBODY;
    return holder_.compare_exchange_strong(expected, current_thread_id() + 1);
}

void RawMutex::unlock() {
    holder_.store(NOBODY, std::memory_order_release);
    waiters_.wake_all();
}

} // namespace sched::mutex
