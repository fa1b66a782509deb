// The fine clock: the processor's time-stamp counter.
#pragma once

#include <atomic>
#include <cstdint>

namespace arch::x86_64::tsc {

constexpr uint64_t NS_PER_US = 1'000;
constexpr uint64_t NS_PER_MS = 1'000'000;

extern std::atomic<uint64_t> TSC_PER_US; // 0 until calibrated
extern std::atomic<uint64_t> TSC_BASE;   // the counter at kernel entry

inline uint64_t read() {
    return __builtin_ia32_rdtsc();
}

// Nanoseconds since kernel entry.
uint64_t now_ns();

// Spins without sleeping or yielding.
void busy_wait_us(uint64_t microseconds);

// Spins until `condition` holds, for at most that long. It is tested once more after the time is up, so a processor
// that was held up does not report a false time-out.
template <typename Condition>
bool spin_until(uint64_t timeout_ns, Condition&& condition) {
    const uint64_t deadline = now_ns() + timeout_ns;
    while (!condition()) {
        if (now_ns() >= deadline)
            return condition();
        __builtin_ia32_pause();
    }
    return true;
}

// How far two counters advanced over the same few milliseconds.
struct Comparison {
    uint64_t tsc_ticks;
    uint64_t counter_ticks;
};

// Runs the time-stamp counter against an upward counter of the width `mask` until that has advanced by `ticks`.
// `counter_ticks` is 0 when the counter stands still.
Comparison compare_with(uint32_t (*read_counter)(), uint32_t mask, uint32_t ticks);

} // namespace arch::x86_64::tsc
