// The I/O APICs, which turn device interrupt lines into vectors on the boot processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drivers::acpi {
struct Madt;
}

namespace arch::x86_64::ioapic {

struct Input {
    uint32_t gsi;
    bool level_triggered;
    bool active_low;
};

// How the firmware says that ISA line 0..15 is wired.
Input legacy_input(uint8_t line);

// Unmasks an input. False when no I/O APIC has it.
bool route(Input input, uint8_t vector);

// Maps the controllers and masks every input; gives how many inputs there are.
size_t set_up(const drivers::acpi::Madt& madt);

} // namespace arch::x86_64::ioapic
