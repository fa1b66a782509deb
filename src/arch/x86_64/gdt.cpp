// The segment tables and task states.
#include "arch/x86_64/gdt.h"

#include "arch/x86_64/percpu.h"

namespace arch::x86_64::gdt {
namespace {

constexpr uint16_t TASK_STATE = 0x28;

constexpr uint64_t PRESENT = uint64_t{1} << 47;
constexpr uint64_t DATA_SEGMENT = PRESENT | uint64_t{0x12} << 40;
constexpr uint64_t CODE_SEGMENT = PRESENT | uint64_t{0x1A} << 40 | uint64_t{1} << 53;
constexpr uint64_t TASK_SEGMENT = PRESENT | uint64_t{0x09} << 40;
constexpr uint64_t RING_3 = uint64_t{3} << 45;

struct [[gnu::packed]] TaskState {
    uint32_t reserved0;
    uint64_t ring_stacks[3];
    uint64_t reserved1;
    uint64_t interrupt_stacks[7];
    uint8_t reserved2[10];
    uint16_t io_map_offset;
};

struct Tables {
    std::array<uint64_t, 7> segments;
    TaskState task;
};

constinit std::array<Tables, percpu::MAX_CPUS> TABLES{};
constinit EmergencyStacks BOOT_CPU_STACKS{};

uint64_t top_of(const auto& stack) {
    return reinterpret_cast<uint64_t>(stack.data() + stack.size());
}

void reload_selectors() {
    asm volatile("push %[code]\n"
                 "push $1f\n"
                 "lretq\n"
                 "1: mov %[data], %%ss\n"
                 "mov %[null], %%ds\n"
                 "mov %[null], %%es\n"
                 :
                 : [code] "i"(KERNEL_CODE), [data] "r"(uint32_t{KERNEL_DATA}), [null] "r"(0)
                 : "memory");
}

} // namespace

void load(EmergencyStacks& stacks) {
    auto& [segments, task] = TABLES[percpu::index()];
    task.interrupt_stacks[NMI_STACK - 1] = top_of(stacks.nmi);
    task.interrupt_stacks[DOUBLE_FAULT_STACK - 1] = top_of(stacks.double_fault);
    task.io_map_offset = sizeof task; // no map: programs reach no port

    const auto base = reinterpret_cast<uint64_t>(&task);
    segments = {
        0,
        CODE_SEGMENT,
        DATA_SEGMENT,
        DATA_SEGMENT | RING_3,
        CODE_SEGMENT | RING_3,
        TASK_SEGMENT | (sizeof task - 1) | (base & 0xFF'FFFF) << 16 | (base >> 24 & 0xFF) << 56,
        base >> 32,
    };

    const TablePointer pointer{sizeof segments - 1, segments.data()};
    asm volatile("lgdt %0" : : "m"(pointer) : "memory");
    reload_selectors();
    asm volatile("ltr %0" : : "r"(TASK_STATE) : "memory");
}

void set_kernel_stack(uint64_t top) {
    percpu::Cpu& cpu = percpu::current();
    cpu.kernel_stack_top = top;
    TABLES[cpu.index].task.ring_stacks[0] = top;
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    load(BOOT_CPU_STACKS);
    detail.write("rings 0 and 3, own stacks for NMI and double fault");
    return {};
}

} // namespace arch::x86_64::gdt
