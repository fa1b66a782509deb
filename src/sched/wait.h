// Sleeping until something has happened. Make the condition true first, then call `wake_all`.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "sched/sched.h"
#include "sync/spin_lock.h"

namespace sched::wait {

// Conditions run on the waiting thread with no lock held, so they may take locks of their own.
class WaitQueue {
public:
    // Sleeps until `condition` holds. Before the scheduler runs it halts between tests.
    template <typename Condition>
    void wait_until(Condition&& condition) {
        if (!condition())
            wait(NO_DEADLINE, condition);
    }

    // Sleeps until `condition` holds or the time is up, and says whether it holds. Before the scheduler runs it does
    // not wait.
    template <typename Condition>
    bool wait_timeout(uint64_t milliseconds, Condition&& condition) {
        if (condition())
            return true;
        return RUNNING && milliseconds > 0 && wait(deadline_after_ms(milliseconds), condition);
    }

    // Safe in interrupt handlers, and cheap when nobody waits.
    void wake_all();

private:
    // Lives on the waiting thread's stack, so waiting never allocates.
    struct Waiter {
        ThreadId thread;
        Waiter* next;
        std::atomic<bool> woken;
        std::optional<uint8_t> signal_seen;
    };

    template <typename Condition>
    bool wait(uint64_t deadline_ns, Condition& condition) {
        for (bool time_left = true; time_left;) {
            Waiter waiter{};
            enqueue(waiter);
            const bool holds = condition();
            if (!holds)
                time_left = sleep(waiter, deadline_ns);
            forget(waiter);

            if (holds || condition())
                return true;
        }
        return false;
    }

    void enqueue(Waiter& waiter);
    void forget(Waiter& waiter);
    static bool sleep(const Waiter& waiter, uint64_t deadline_ns);

    sync::SpinLock<Waiter*> waiters_;
    std::atomic<uint32_t> waiting_{0};
};

// A result that arrives once, such as the exit status of a thread. Share it through a `std::shared_ptr`.
class Completion {
public:
    void complete(int64_t value);
    int64_t wait();
    std::optional<int64_t> wait_timeout(uint64_t milliseconds);

    // As `wait`, but gives nothing when the calling process gets a signal first.
    std::optional<int64_t> wait_interruptible();

    bool is_done() const { return done_; }
    std::optional<int64_t> result() const { return is_done() ? std::optional{value_} : std::nullopt; }

private:
    WaitQueue queue_;
    int64_t value_ = 0;
    std::atomic<bool> done_{false};
};

} // namespace sched::wait
