// The local APIC, in memory-mapped mode or, where the firmware chose it, in x2APIC mode.
#include "arch/x86_64/apic.h"

#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/idt.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/ioapic.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/pic.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "base/try.h"
#include "drivers/acpi.h"
#include "memory/paging.h"

namespace arch::x86_64::apic {

constinit std::atomic<bool> ACTIVE{false};
constinit std::atomic<uint32_t> TICKS_PER_MS{0};

namespace {

enum Register : uint32_t {
    ID = 0x020,
    TASK_PRIORITY = 0x080,
    END_OF_INTERRUPT = 0x0B0,
    SPURIOUS = 0x0F0,
    COMMAND_LOW = 0x300,
    COMMAND_HIGH = 0x310,
    TIMER = 0x320,
    LOCAL_LINE_0 = 0x350,
    TIMER_INITIAL = 0x380,
    TIMER_CURRENT = 0x390,
    TIMER_DIVIDER = 0x3E0,
};

constexpr uint32_t SOFTWARE_ENABLE = 1 << 8;
constexpr uint32_t DELIVERY_PENDING = 1 << 12;
constexpr uint32_t ASSERT = 1 << 14;
constexpr uint32_t MASKED = 1 << 16;
constexpr uint32_t PERIODIC = 1 << 17;
constexpr uint32_t DIVIDE_BY_16 = 0b0011;

constexpr uint32_t MSR_APIC_BASE = 0x1B;
constexpr uint64_t BASE_X2APIC = 1 << 10;
constexpr uint64_t BASE_ENABLED = 1 << 11;
constexpr uint32_t MSR_FIRST_X2APIC = 0x800;

constexpr uint32_t CALIBRATION_TICKS = 20'000; // 13 ms on the slowest crystal, far less on a bus clock

constinit uint64_t WINDOW = 0;
constinit bool X2APIC = false;

uint32_t msr_of(Register which) {
    return MSR_FIRST_X2APIC + which / 16;
}

uint32_t read(Register which) {
    return X2APIC ? cpu::read_msr(msr_of(which)) : *reinterpret_cast<volatile uint32_t*>(WINDOW + which);
}

void write(Register which, uint32_t value) {
    if (X2APIC)
        cpu::write_msr(msr_of(which), value);
    else
        *reinterpret_cast<volatile uint32_t*>(WINDOW + which) = value;
}

uint32_t measure_timer_rate() {
    write(TIMER, MASKED);
    write(TIMER_INITIAL, UINT32_MAX);
    const auto [tsc_ticks, timer_ticks] =
        tsc::compare_with([] { return -read(TIMER_CURRENT); }, UINT32_MAX, CALIBRATION_TICKS);
    return timer_ticks * tsc::TSC_PER_US * 1000 / tsc_ticks;
}

} // namespace

uint32_t lapic_id() {
    if (WINDOW == 0)
        return 0;
    return X2APIC ? read(ID) : read(ID) >> 24;
}

void write_icr(uint32_t destination, uint32_t command) {
    const interrupts::Disabled stay_here;
    if (X2APIC) {
        // This register write, unlike others, may overtake earlier stores.
        asm volatile("mfence; lfence" : : : "memory");
        return cpu::write_msr(msr_of(COMMAND_LOW), uint64_t{destination} << 32 | command);
    }

    write(COMMAND_HIGH, destination << 24);
    write(COMMAND_LOW, command);
    tsc::spin_until(tsc::NS_PER_MS, [] { return !(read(COMMAND_LOW) & DELIVERY_PENDING); });
}

void send_ipi(uint32_t destination, uint8_t vector) {
    write_icr(destination, ASSERT | vector);
}

void end_of_interrupt() {
    write(END_OF_INTERRUPT, 0);
}

void start_timer() {
    write(TIMER, PERIODIC | idt::TIMER_VECTOR);
    write(TIMER_INITIAL, TICKS_PER_MS);
}

void stop_timer() {
    write(TIMER_INITIAL, 0);
}

void enable() {
    cpu::write_msr(MSR_APIC_BASE, cpu::read_msr(MSR_APIC_BASE) | BASE_ENABLED);
    if (X2APIC)
        cpu::write_msr(MSR_APIC_BASE, cpu::read_msr(MSR_APIC_BASE) | BASE_X2APIC);

    write(SPURIOUS, SOFTWARE_ENABLE | idt::SPURIOUS_VECTOR);
    write(TASK_PRIORITY, 0);
    write(LOCAL_LINE_0, MASKED); // where the 8259 pair comes in
    write(TIMER_DIVIDER, DIVIDE_BY_16);
    percpu::current().lapic_id = lapic_id();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const interrupts::Disabled while_switching_over;

    const auto madt = drivers::acpi::madt();
    const size_t inputs = madt && cpuinfo::has("apic") ? ioapic::set_up(*madt) : 0;
    if (inputs == 0) {
        detail.write("none; staying with the 8259 PIC");
        return {};
    }

    X2APIC = cpu::read_msr(MSR_APIC_BASE) & BASE_X2APIC;
    WINDOW =
        TRY(memory::paging::map_physical(madt->local_apic_address, memory::PAGE_SIZE, memory::paging::CACHE_DISABLE));
    pit::stop();
    pic::reset();
    enable();

    TICKS_PER_MS = measure_timer_rate();
    if (TICKS_PER_MS == 0)
        return std::unexpected("the local timer does not count");

    ACTIVE = true;
    start_timer();
    detail.write("{} id {}, timer {} kHz, {} I/O APIC inputs", X2APIC ? "x2APIC" : "LAPIC", lapic_id(),
                 TICKS_PER_MS.load(), inputs);
    return {};
}

} // namespace arch::x86_64::apic
