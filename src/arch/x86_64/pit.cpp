// The 8254 interval timer, and the calibration of the time-stamp counter.
#include "arch/x86_64/pit.h"

#include <algorithm>
#include <atomic>

#include "arch/x86_64/idt.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/pic.h"
#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "drivers/acpi.h"
#include "sched/preempt.h"

namespace arch::x86_64::pit {
namespace {

constexpr uint16_t CHANNEL_0 = 0x40;
constexpr uint16_t COMMAND = 0x43;
constexpr uint8_t LATCH = 0x00;
constexpr uint8_t ONE_SHOT = 0x30;
constexpr uint8_t PERIODIC = 0x34;
constexpr uint8_t IRQ_LINE = 0;

constexpr uint32_t PIT_HZ = 1'193'182;
constexpr uint32_t PM_TIMER_HZ = 3'579'545;
constexpr uint32_t TICK_HZ = 1000;
constexpr uint32_t CALIBRATION_MS = 5;

constinit std::atomic<uint64_t> UPTIME_MS{0};
constinit uint16_t PM_TIMER_PORT = 0;

void program(uint8_t mode, uint16_t divisor) {
    port::outb(COMMAND, mode);
    port::outb(CHANNEL_0, divisor & 0xFF);
    port::outb(CHANNEL_0, divisor >> 8);
}

// Negated, because the chip counts down.
uint32_t read_channel_0() {
    port::outb(COMMAND, LATCH);
    const uint32_t low = port::inb(CHANNEL_0);
    const uint32_t high = port::inb(CHANNEL_0);
    return -(high << 8 | low);
}

uint32_t read_pm_timer() {
    return port::inl(PM_TIMER_PORT);
}

// Time-stamp ticks per microsecond; 0 when the reference does not count.
uint64_t rate_against(uint32_t (*reference)(), uint32_t mask, uint32_t hertz) {
    const auto [tsc_ticks, counter_ticks] = tsc::compare_with(reference, mask, hertz / 1000 * CALIBRATION_MS);
    if (counter_ticks == 0)
        return 0;

    const uint64_t per_second = tsc_ticks * hertz / counter_ticks;
    return (per_second + 500'000) / 1'000'000;
}

// The ACPI timer comes first: it takes seconds to wrap, and recent boards switch the interval timer off.
uint64_t measure_tsc_rate() {
    if (const auto fadt = drivers::acpi::fadt(); fadt && fadt->pm_timer != 0) {
        PM_TIMER_PORT = fadt->pm_timer;
        if (const uint64_t rate = rate_against(read_pm_timer, 0xFF'FFFF, PM_TIMER_HZ))
            return rate;
    }

    // This counter wraps after 55 ms. A wrap that went unseen can only make the rate look higher.
    program(PERIODIC, 0);
    return std::min(rate_against(read_channel_0, 0xFFFF, PIT_HZ), rate_against(read_channel_0, 0xFFFF, PIT_HZ));
}

} // namespace

uint64_t uptime_ms() {
    if (tsc::TSC_PER_US.load(std::memory_order_relaxed) == 0)
        return 0;

    // The processors' counters may differ a little; the latest value that anybody saw stands.
    const uint64_t now = tsc::now_ns() / tsc::NS_PER_MS;
    uint64_t latest = UPTIME_MS.load(std::memory_order_relaxed);
    while (now > latest && !UPTIME_MS.compare_exchange_weak(latest, now)) {
    }
    return std::max(now, latest);
}

void stop() {
    program(ONE_SHOT, 1);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    pic::reset();

    tsc::TSC_PER_US = measure_tsc_rate();
    if (tsc::TSC_PER_US == 0)
        return std::unexpected("no timer to calibrate the time-stamp counter against");

    program(PERIODIC, PIT_HZ / TICK_HZ);
    idt::register_irq(IRQ_LINE, sched::tick);
    interrupts::enable();

    detail.write("{} Hz tick, TSC {} MHz", TICK_HZ, tsc::TSC_PER_US.load());
    return {};
}

} // namespace arch::x86_64::pit
