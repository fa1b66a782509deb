// Time from the time-stamp counter.
#include "arch/x86_64/tsc.h"

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/pit.h"

namespace arch::x86_64::tsc {

constinit std::atomic<uint64_t> TSC_PER_US{0};
constinit std::atomic<uint64_t> TSC_BASE{0};

namespace {

// A fifth of a second even at 5 GHz.
constexpr uint64_t PATIENCE_TICKS = 1'000'000'000;

struct Sample {
    uint64_t tsc;
    uint32_t counter;
};

// A hypervisor or the firmware may stop the processor between any two readings. Of several tries, the one with the
// least time around it was not disturbed.
Sample sample(uint32_t (*read_counter)()) {
    constexpr int TRIES = 8;

    Sample best{};
    uint64_t best_spread = UINT64_MAX;
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        const uint64_t before = read();
        const uint32_t counter = read_counter();
        const uint64_t spread = read() - before;
        if (spread < best_spread) {
            best = {before + spread / 2, counter};
            best_spread = spread;
        }
    }
    return best;
}

} // namespace

uint64_t now_ns() {
    const uint64_t per_us = TSC_PER_US.load(std::memory_order_relaxed);
    if (per_us == 0)
        return pit::uptime_ms() * NS_PER_MS;

    const uint64_t counter = read();
    const uint64_t base = TSC_BASE.load(std::memory_order_relaxed);
    const uint64_t ticks = counter > base ? counter - base : 0;

    // In two steps, because ticks times 1000 would overflow after two months.
    return ticks / per_us * NS_PER_US + ticks % per_us * NS_PER_US / per_us;
}

void busy_wait_us(uint64_t microseconds) {
    spin_until(microseconds * NS_PER_US, [] { return false; });
}

Comparison compare_with(uint32_t (*read_counter)(), uint32_t mask, uint32_t ticks) {
    const Sample first = sample(read_counter);
    while (((read_counter() - first.counter) & mask) < ticks && read() - first.tsc < PATIENCE_TICKS)
        cpu::pause();

    const Sample last = sample(read_counter);
    return {last.tsc - first.tsc, (last.counter - first.counter) & mask};
}

} // namespace arch::x86_64::tsc
