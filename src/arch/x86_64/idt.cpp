// The interrupt table, the dispatcher and the routing of device interrupts. `ROUTING` guards changes to the handlers
// and the interrupt controllers; the dispatcher reads the handlers without it.
#include "arch/x86_64/idt.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "arch/x86_64/apic.h"
#include "arch/x86_64/cpu.h"
#include "arch/x86_64/gdt.h"
#include "arch/x86_64/ioapic.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/pic.h"
#include "arch/x86_64/smp.h"
#include "kernel/fault.h"
#include "kernel/random.h"
#include "log/log.h"
#include "sched/preempt.h"
#include "sync/spin_lock.h"

namespace arch::x86_64::idt {

extern "C" const uint8_t interrupt_stubs[256][16];

namespace {

constexpr uint8_t PRESENT_INTERRUPT_GATE = 0x8E;
constexpr uint64_t MSI_ADDRESS = 0xFEE0'0000;
constexpr size_t HANDLERS_PER_VECTOR = 4;

struct Gate {
    uint16_t offset_low;
    uint16_t selector;
    uint8_t stack;
    uint8_t attributes;
    uint16_t offset_middle;
    uint64_t offset_high;
};

using Handlers = std::array<std::atomic<Handler>, HANDLERS_PER_VECTOR>;

struct Routing {
    std::array<std::optional<uint32_t>, FIRST_MSI_VECTOR> gsi_of_vector{}; // the I/O APIC inputs in use
    uint8_t next_routed_vector = FIRST_ROUTED_VECTOR;
    uint8_t next_msi_vector = FIRST_MSI_VECTOR;
};

constinit std::array<Gate, 256> GATES{};
constinit std::array<Handlers, END_OF_DEVICE_VECTORS - FIRST_LEGACY_VECTOR> HANDLERS{};
constinit sync::SpinLock<Routing> ROUTING;

Handlers& handlers_of(uint8_t vector) {
    return HANDLERS[vector - FIRST_LEGACY_VECTOR];
}

bool add_handler(uint8_t vector, Handler handler) {
    for (auto& slot : handlers_of(vector)) {
        if (slot == nullptr)
            slot = handler;
        if (slot == handler)
            return true;
    }
    return false;
}

// An input has one vector: the one it was given before, that of the ISA line wired to it, or the next free one.
std::optional<uint8_t> vector_for(Routing& routing, uint32_t gsi) {
    if (const auto used = std::ranges::find(routing.gsi_of_vector, gsi); used != routing.gsi_of_vector.end())
        return used - routing.gsi_of_vector.begin();

    // Line 0 is the timer's, which no device shares.
    for (uint8_t line = 1; line < LEGACY_LINES; ++line) {
        if (ioapic::legacy_input(line).gsi == gsi)
            return FIRST_LEGACY_VECTOR + line;
    }

    if (routing.next_routed_vector == FIRST_MSI_VECTOR)
        return std::nullopt;
    return routing.next_routed_vector++;
}

void acknowledge(uint8_t vector) {
    if (apic::ACTIVE)
        apic::end_of_interrupt();
    else if (vector < FIRST_ROUTED_VECTOR)
        pic::end_of_interrupt(vector - FIRST_LEGACY_VECTOR);
}

void run_handlers(uint8_t vector) {
    if (vector < END_OF_DEVICE_VECTORS) {
        for (const Handler handler : handlers_of(vector)) {
            if (handler)
                handler();
        }
    } else if (vector == TIMER_VECTOR) {
        sched::tick();
    } else if (vector == TLB_FLUSH_VECTOR || vector == RUN_ON_ALL_VECTOR) {
        smp::serve_requests();
    }
    // The reschedule interrupt has no handler: it is sent for what happens on the way out.
}

uint8_t stack_for(size_t vector) {
    switch (vector) {
    case NMI_VECTOR: return gdt::NMI_STACK;
    case DOUBLE_FAULT_VECTOR:
    case MACHINE_CHECK_VECTOR: return gdt::DOUBLE_FAULT_STACK;
    default: return 0;
    }
}

} // namespace

bool register_irq(uint8_t line, Handler handler) {
    if (line >= LEGACY_LINES) {
        log::serial("idt: irq {} not routable, driver will poll\n", line);
        return false;
    }

    const auto routing = ROUTING.lock();
    const uint8_t vector = FIRST_LEGACY_VECTOR + line;
    if (!add_handler(vector, handler)) {
        log::serial("idt: irq {} has no free handler slot\n", line);
        return false;
    }

    if (!apic::ACTIVE) {
        pic::unmask(line);
    } else if (!routing->gsi_of_vector[vector]) {
        const ioapic::Input input = ioapic::legacy_input(line);
        if (ioapic::route(input, vector))
            routing->gsi_of_vector[vector] = input.gsi;
    }
    return true;
}

std::optional<uint8_t> register_gsi(uint32_t gsi, bool level_triggered, bool active_low, Handler handler) {
    if (!apic::ACTIVE)
        return std::nullopt;

    const auto routing = ROUTING.lock();
    const auto vector = vector_for(*routing, gsi);
    if (!vector || !add_handler(*vector, handler) || !ioapic::route({gsi, level_triggered, active_low}, *vector))
        return std::nullopt;

    routing->gsi_of_vector[*vector] = gsi;
    return vector;
}

std::optional<MsiMessage> allocate_msi(Handler handler) {
    const auto routing = ROUTING.lock();
    if (!apic::ACTIVE || routing->next_msi_vector == END_OF_DEVICE_VECTORS)
        return std::nullopt;

    const uint8_t vector = routing->next_msi_vector++;
    add_handler(vector, handler);
    return MsiMessage{vector, MSI_ADDRESS | percpu::of(0).lapic_id << 12, vector};
}

void dispatch(Frame& frame) {
    if (frame.rflags & cpu::FLAG_ALIGNMENT_CHECK)
        cpu::close_user_access();

    if (frame.vector < FIRST_LEGACY_VECTOR)
        return kernel::fault::handle(frame);
    if (frame.vector == SPURIOUS_VECTOR)
        return;

    kernel::random::note_interrupt();

    percpu::Cpu& cpu = percpu::current();
    ++cpu.atomic_depth;
    run_handlers(frame.vector);
    acknowledge(frame.vector);
    --cpu.atomic_depth;

    sched::leave_interrupt(frame.from_user());
}

void load() {
    const gdt::TablePointer pointer{sizeof GATES - 1, GATES.data()};
    asm volatile("lidt %0" : : "m"(pointer) : "memory");
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    for (size_t vector = 0; vector < GATES.size(); ++vector) {
        const auto stub = reinterpret_cast<uint64_t>(interrupt_stubs[vector]);
        GATES[vector] = {uint16_t(stub),         gdt::KERNEL_CODE,     stack_for(vector),
                         PRESENT_INTERRUPT_GATE, uint16_t(stub >> 16), stub >> 32};
    }

    load();
    detail.write("{} vectors", GATES.size());
    return {};
}

} // namespace arch::x86_64::idt
