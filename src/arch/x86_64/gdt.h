// Each processor's segment table and task state, which in long mode only name privilege levels and stacks.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/initcall.h"

namespace arch::x86_64::gdt {

// `syscall` and `sysret` dictate this order; entry.S repeats the user pair.
constexpr uint16_t KERNEL_CODE = 0x08;
constexpr uint16_t KERNEL_DATA = 0x10;
constexpr uint16_t USER_DATA = 0x18 | 3;
constexpr uint16_t USER_CODE = 0x20 | 3;

// The numbers by which an interrupt gate asks for a stack of its own.
constexpr uint8_t NMI_STACK = 1;
constexpr uint8_t DOUBLE_FAULT_STACK = 2;

// For the exceptions that cannot trust the current stack. The whole crash report runs on one.
struct alignas(16) EmergencyStacks {
    std::array<uint8_t, 32 * 1024> nmi;
    std::array<uint8_t, 32 * 1024> double_fault;
};

// The operand of `lgdt` and `lidt`.
struct [[gnu::packed]] TablePointer {
    uint16_t limit;
    const void* base;
};

// Sets up and loads the calling processor's tables.
void load(EmergencyStacks& stacks);

// Where interrupts and system calls from user mode start their stack on the calling processor.
void set_kernel_stack(uint64_t top);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::gdt
