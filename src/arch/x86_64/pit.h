// The coarse clock. The interval timer gives the 1 kHz tick until the local APIC takes over.
#pragma once

#include <cstdint>

#include "kernel/initcall.h"

namespace arch::x86_64::pit {

// Milliseconds since kernel entry; never decreases.
uint64_t uptime_ms();

// Ends the timer's ticks, for when the local APIC gives them.
void stop();

// Sets up the 8259 pair, calibrates the time-stamp counter, starts the tick and enables interrupts.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::pit
