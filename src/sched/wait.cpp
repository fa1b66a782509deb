// Wait queues and completions.
#include "sched/wait.h"

#include "arch/x86_64/tsc.h"

namespace sched::wait {

void WaitQueue::wake_all() {
    // Pairs with the increment in `enqueue`: either the waiter sees the new state, or this sees the waiter.
    std::atomic_thread_fence(std::memory_order_seq_cst);

    // Counted beforehand, since a woken thread may queue up again at once.
    for (uint32_t left = waiting_; left > 0; --left) {
        auto first = waiters_.lock();
        Waiter* waiter = *first;
        if (!waiter)
            return;

        const ThreadId thread = waiter->thread;
        *first = waiter->next;
        --waiting_;
        waiter->woken = true;
        first.unlock();

        wake(thread);
    }
}

void WaitQueue::enqueue(Waiter& waiter) {
    waiter.thread = current_thread_id();
    waiter.signal_seen = pending_signal();

    const auto first = waiters_.lock();
    Waiter** link = &*first;
    while (*link)
        link = &(*link)->next;
    *link = &waiter;
    ++waiting_;
}

void WaitQueue::forget(Waiter& waiter) {
    const auto first = waiters_.lock();
    if (waiter.woken)
        return;

    Waiter** link = &*first;
    while (*link != &waiter)
        link = &(*link)->next;
    *link = waiter.next;
    --waiting_;
}

// Says whether there is time left.
bool WaitQueue::sleep(const Waiter& waiter, uint64_t deadline_ns) {
    // A condition that slept on a lock of its own may have used up the thread's wake-up; these two remember it.
    if (!waiter.woken && pending_signal() == waiter.signal_seen)
        park(deadline_ns);
    return deadline_ns == NO_DEADLINE || arch::x86_64::tsc::now_ns() < deadline_ns;
}

void Completion::complete(int64_t value) {
    value_ = value;
    done_ = true;
    queue_.wake_all();
}

int64_t Completion::wait() {
    queue_.wait_until([this] { return is_done(); });
    return value_;
}

std::optional<int64_t> Completion::wait_timeout(uint64_t milliseconds) {
    queue_.wait_timeout(milliseconds, [this] { return is_done(); });
    return result();
}

std::optional<int64_t> Completion::wait_interruptible() {
    queue_.wait_until([this] { return is_done() || pending_signal(); });
    return result();
}

} // namespace sched::wait
