// The machine's processors and interrupt controllers, as the ACPI table "APIC" lists them.
#pragma once

#include "loader/trampoline.h"
#include "loader/view.h"

namespace loader {

// Silences the 8259 pair and every I/O APIC input that delivers ordinary interrupts.
void mask_interrupts();

class Processors {
public:
    // Finds the processors and gives each a stack, while the firmware still hands out memory.
    Processors(uint64_t stack_size, bool want_x2apic);

    // Once the firmware has let go: wakes each processor and leaves it waiting for the kernel.
    // One that does not answer is left out.
    abi::boot::Processors park_all(Trampoline& trampoline);

private:
    bool wake(abi::boot::Processor& processor, Trampoline& trampoline) const;
    void send(uint32_t lapic_id, uint32_t command) const;
    void delay_us(uint64_t microseconds) const;

    View<abi::boot::Processor> found_;
    abi::boot::Processor** answered_;
    uint64_t stacks_;
    uint64_t stack_size_;
    uint64_t ticks_per_us_;
    bool x2apic_;
};

} // namespace loader
