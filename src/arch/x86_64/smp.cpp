// Starting the application processors, and broadcasts to them.
#include "arch/x86_64/smp.h"

#include <algorithm>

#include "arch/x86_64/apic.h"
#include "arch/x86_64/context.h"
#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/gdt.h"
#include "arch/x86_64/idt.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/syscall.h"
#include "arch/x86_64/tsc.h"
#include "boot/boot.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "memory/stack.h"
#include "sched/mutex.h"
#include "sched/preempt.h"

namespace arch::x86_64::smp {

constinit std::atomic<uint32_t> BSP_LAPIC{UINT32_MAX};
constinit std::array<std::atomic<bool>, percpu::MAX_CPUS> ONLINE{};

namespace {

// Generous, because a virtual processor may have to wait for its turn on the host.
constexpr uint64_t ANSWER_TIMEOUT_NS = 5000 * tsc::NS_PER_MS;

struct Provisions {
    memory::StackBounds stack;
    gdt::EmergencyStacks* emergency_stacks;
};

constinit std::array<Provisions, percpu::MAX_CPUS> PROVISIONS{};

// Processors take their index as they arrive, so one that never does leaves no gap. The boot processor closes the
// count when it stops waiting.
constexpr size_t CLOSED = percpu::MAX_CPUS;
constinit std::atomic<size_t> NEXT_INDEX{1};
constinit std::atomic<size_t> ONLINE_COUNT{1};

// A request to all processors. Rounds are numbered, so any number of callers can wait at once.
struct Broadcast {
    uint8_t vector;
    std::atomic<void (*)()> action;
    std::atomic<uint64_t> requested{0};
    std::array<std::atomic<uint64_t>, percpu::MAX_CPUS> served{};

    void serve() {
        const uint64_t round = requested;
        auto& served_here = served[percpu::index()];
        if (served_here < round) {
            action.load()();
            served_here = round;
        }
    }

    uint64_t announce() {
        const interrupts::Disabled stay_here;
        const uint64_t round = ++requested;
        serve();
        for (size_t index = 0; index < online_count(); ++index) {
            if (index != percpu::index())
                apic::send_ipi(percpu::of(index).lapic_id, vector);
        }
        return round;
    }

    bool run() {
        const uint64_t round = announce();
        return tsc::spin_until(ANSWER_TIMEOUT_NS, [&] {
            // The caller may have interrupts off while another processor waits for it in turn.
            const interrupts::Disabled stay_here;
            serve_requests();
            return std::all_of(served.begin(), served.begin() + online_count(),
                               [&](auto& done) { return done >= round; });
        });
    }
};

constinit Broadcast TLB_FLUSH{idt::TLB_FLUSH_VECTOR, +[] { cpu::write_cr3(cpu::read_cr3()); }};
constinit Broadcast CALL{idt::RUN_ON_ALL_VECTOR, nullptr};
constinit sched::mutex::Mutex<> ONE_CALL_AT_A_TIME;

[[noreturn]] void run_processor() {
    const size_t index = percpu::index();
    ONLINE[index] = true;
    ++ONLINE_COUNT;
    sched::join(PROVISIONS[index].stack);
}

[[noreturn]] void enter_processor() {
    const size_t index = NEXT_INDEX++;
    if (index >= CLOSED)
        cpu::halt_forever();

    percpu::install(index);
    memory::paging::activate();
    gdt::load(*PROVISIONS[index].emergency_stacks);
    idt::load();
    cpu::enable_features();
    syscall::enable();
    apic::enable();
    percpu::current().efficiency_core = cpuinfo::is_efficiency_core();

    context::run_on_stack(PROVISIONS[index].stack.top, run_processor);
}

// Gives how many application processors there is memory for.
size_t provide_for(size_t wanted) {
    for (size_t count = 0; count < wanted; ++count) {
        auto stack = memory::KernelStack::create();
        auto* emergency_stacks = stack ? new (std::nothrow) gdt::EmergencyStacks : nullptr;
        if (!emergency_stacks)
            return count;
        PROVISIONS[count + 1] = {std::move(*stack).leak(), emergency_stacks};
    }
    return wanted;
}

} // namespace

size_t online_count() {
    return ONLINE_COUNT;
}

bool flush_tlb_others() {
    return TLB_FLUSH.run();
}

void run_on_all(void (*function)()) {
    const auto turn = ONE_CALL_AT_A_TIME.lock();
    CALL.action = function;
    CALL.run();
}

void serve_requests() {
    TLB_FLUSH.serve();
    CALL.serve();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    BSP_LAPIC = apic::lapic_id();
    percpu::of(0).efficiency_core = cpuinfo::is_efficiency_core();

    const size_t parked = boot::parked_cpu_count();
    const size_t released = apic::ACTIVE ? provide_for(std::min(parked, percpu::MAX_CPUS - 1)) : 0;
    boot::release_cpus(released, enter_processor);

    tsc::spin_until(ANSWER_TIMEOUT_NS, [&] { return online_count() == released + 1; });
    const size_t arrived = NEXT_INDEX.exchange(CLOSED);
    if (!tsc::spin_until(ANSWER_TIMEOUT_NS, [&] { return online_count() == arrived; }))
        return std::unexpected("a processor hangs in its start-up");

    // A processor that is still parked runs on the loader's memory.
    if (arrived == parked + 1)
        memory::pmm::reclaim_loader_memory();

    detail.write("{} of {} CPU(s) online", arrived, parked + 1);
    return {};
}

} // namespace arch::x86_64::smp
