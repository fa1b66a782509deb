// Interrupt vectors and the handlers behind them. A handler runs with interrupts off and must not sleep; the
// dispatcher acknowledges the interrupt controller after it.
#pragma once

#include <cstdint>
#include <optional>

#include "arch/x86_64/frame.h"
#include "kernel/initcall.h"

namespace arch::x86_64::idt {

constexpr uint8_t NMI_VECTOR = 2;
constexpr uint8_t INVALID_OPCODE_VECTOR = 6;
constexpr uint8_t DOUBLE_FAULT_VECTOR = 8;
constexpr uint8_t GENERAL_PROTECTION_VECTOR = 13;
constexpr uint8_t PAGE_FAULT_VECTOR = 14;
constexpr uint8_t MACHINE_CHECK_VECTOR = 18;
constexpr uint8_t FIRST_LEGACY_VECTOR = 32; // 16 ISA lines
constexpr uint8_t FIRST_ROUTED_VECTOR = 48; // 16 further I/O APIC inputs
constexpr uint8_t FIRST_MSI_VECTOR = 64;    // 16 message-signalled interrupts
constexpr uint8_t END_OF_DEVICE_VECTORS = 80;
constexpr uint8_t TIMER_VECTOR = 239;
constexpr uint8_t RESCHEDULE_VECTOR = 240;
constexpr uint8_t TLB_FLUSH_VECTOR = 241;
constexpr uint8_t RUN_ON_ALL_VECTOR = 242;
constexpr uint8_t SPURIOUS_VECTOR = 255;

constexpr uint8_t LEGACY_LINES = 16;

using Handler = void (*)();

// Adds a handler to ISA line 0..15 (four may share one) and unmasks the line. A refusal is logged.
bool register_irq(uint8_t line, Handler handler);

// Adds a handler to an I/O APIC input (a global system interrupt), as for a PCI pin; gives the vector.
std::optional<uint8_t> register_gsi(uint32_t gsi, bool level_triggered, bool active_low, Handler handler);

// What a device must write, and where, to raise `vector`.
struct MsiMessage {
    uint8_t vector;
    uint64_t address;
    uint32_t data;
};

// Gives the handler a vector of its own; nothing when all are taken or the local APIC is not in use.
std::optional<MsiMessage> allocate_msi(Handler handler);

// Every interrupt and exception arrives here from entry.S.
void dispatch(Frame& frame) asm("interrupt_dispatch");

// Loads the table on the calling processor.
void load();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::idt
