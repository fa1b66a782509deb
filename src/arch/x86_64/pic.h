// The pair of 8259 interrupt controllers, which serve the ISA lines on a machine without an I/O APIC.
#pragma once

#include <cstdint>

namespace arch::x86_64::pic {

// Moves the lines to the legacy vectors and masks them all.
void reset();

void unmask(uint8_t line);
void end_of_interrupt(uint8_t line);

} // namespace arch::x86_64::pic
