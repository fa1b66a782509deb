// The lock for long sections: waiters sleep, and the holder may sleep too. Used like `sync::SpinLock`.
#pragma once

#include <atomic>
#include <optional>
#include <utility>

#include "sched/wait.h"
#include "sync/guard.h"

namespace sched::mutex {

// A sleeping lock without a value. Taking it twice, under a spin lock or in an interrupt handler panics.
class RawMutex {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    static constexpr ThreadId NOBODY = 0;

    wait::WaitQueue waiters_;

    std::atomic<ThreadId> holder_{NOBODY}; // the thread's id plus one, since the boot starts as thread 0
};

template <typename T = sync::Nothing>
class Mutex {
public:
    using Guard = sync::Guard<T, RawMutex>;

    constexpr Mutex() = default;
    constexpr explicit Mutex(T value) : value_(std::move(value)) {}

    template <typename... Arguments>
    constexpr explicit Mutex(std::in_place_t, Arguments&&... arguments)
        : value_(std::forward<Arguments>(arguments)...) {}

    Guard lock() {
        raw_.lock();
        return Guard{value_, raw_};
    }

    std::optional<Guard> try_lock() {
        if (!raw_.try_lock())
            return std::nullopt;
        return Guard{value_, raw_};
    }

private:
    RawMutex raw_;
    T value_{};
};

} // namespace sched::mutex
