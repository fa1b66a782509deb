// The page below 1 MiB through which every processor reaches the kernel. It starts with the code of trampoline.S and
// holds that code's parameters at PARAMETERS.
#pragma once

#define PARAMETERS 0x800
#define GDT_LOW (PARAMETERS + 0x06)
#define GDT_HIGH (PARAMETERS + 0x16)
#define PROTECTED_MODE (PARAMETERS + 0x20)
#define LONG_MODE (PARAMETERS + 0x28)
#define TRANSITION_ROOT (PARAMETERS + 0x30)
#define KERNEL_ROOT (PARAMETERS + 0x38)
#define DIRECT_MAP_OFFSET (PARAMETERS + 0x40)
#define EFER_VALUE (PARAMETERS + 0x48)
#define APIC_BASE_BITS (PARAMETERS + 0x4C)
#define STACK_TOP (PARAMETERS + 0x50)
#define KERNEL_ENTRY (PARAMETERS + 0x58)
#define PROCESSOR_RECORD (PARAMETERS + 0x60)

#define CODE_32 0x18
#define DATA_32 0x20
#define CODE_64 0x28
#define DATA_64 0x30

#ifndef __ASSEMBLER__

#include <stddef.h>

#include "abi/boot_protocol.h"

namespace loader {

struct Trampoline {
    struct TablePointer {
        uint16_t padding[3];
        uint16_t limit;
        uint64_t base;
    };

    struct FarPointer {
        uint32_t offset;
        uint32_t selector;
    };

    uint8_t code[PARAMETERS];
    TablePointer gdt_low, gdt_high;
    FarPointer protected_mode, long_mode;
    uint64_t transition_root;
    uint64_t kernel_root;
    uint64_t direct_map_offset;
    uint32_t efer;
    uint32_t apic_base_bits;

    // For the processor that comes next.
    uint64_t stack_top;
    uint64_t kernel_entry;
    abi::boot::Processor* volatile processor; // null for the boot processor; any other clears it on arrival

    uint64_t gdt[7];
};
static_assert(offsetof(Trampoline, gdt_high.limit) == GDT_HIGH && offsetof(Trampoline, efer) == EFER_VALUE &&
              offsetof(Trampoline, processor) == PROCESSOR_RECORD);

extern "C" const uint8_t trampoline_start[], trampoline_protected_mode[], trampoline_long_mode[], trampoline_end[];

// Takes the boot processor out of the firmware's long mode and through the trampoline.
extern "C" [[noreturn]] void leave_through(Trampoline* trampoline);

} // namespace loader

#endif
