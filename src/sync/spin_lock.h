// The lock for short sections. Its holder runs with interrupts off and must not sleep.
//
//     constinit sync::SpinLock<std::vector<Disk>> DISKS;
//     DISKS.lock()->push_back(disk);
//     auto disks = *DISKS.lock(); // a copy; the lock is free again
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "sync/guard.h"

inline namespace kovra_os {
namespace sync {

// A spin lock without a value. Taking it twice on one processor panics.
class RawSpinLock {
public:
    void lock();
    bool try_lock_for(uint64_t nanoseconds);
    void unlock();

    // For the crash path only: frees the lock whoever holds it.
    void force_unlock() { holder_.store(NOBODY, std::memory_order_release); }

private:
    static constexpr uint16_t NOBODY = 0;

    bool try_take();

    std::atomic<uint16_t> holder_{NOBODY}; // the processor's index plus one
};

template <typename T = Nothing>
class SpinLock {
public:
    using Guard = sync::Guard<T, RawSpinLock>;

    constexpr SpinLock() = default;
    constexpr explicit SpinLock(T value) : value_(std::move(value)) {}

    template <typename... Arguments>
    constexpr explicit SpinLock(std::in_place_t, Arguments&&... arguments)
        : value_(std::forward<Arguments>(arguments)...) {}

    Guard lock() {
        raw_.lock();
        return Guard{value_, raw_};
    }

    // Nothing when the lock stays busy for that long.
    std::optional<Guard> try_lock_for(uint64_t nanoseconds) {
        if (!raw_.try_lock_for(nanoseconds))
            return std::nullopt;
        return Guard{value_, raw_};
    }

    // For the crash path only: frees the lock whoever holds it.
    void force_unlock() { raw_.force_unlock(); }

    // Takes over a lock that this processor already holds, as a new thread does with the scheduler's.
    Guard adopt() { return Guard{value_, raw_}; }

private:
    RawSpinLock raw_;
    T value_{};
};

} // namespace sync
} // namespace kovra_os
