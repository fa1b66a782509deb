// The local APIC of each processor: its timer and the interrupts that processors send each other.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/initcall.h"

namespace arch::x86_64::apic {

extern std::atomic<bool> ACTIVE; // the local and I/O APICs are in use; otherwise the 8259 pair is
extern std::atomic<uint32_t> TICKS_PER_MS;

// The calling processor's id; 0 while no local APIC is mapped.
uint32_t lapic_id();

// Sends an inter-processor interrupt, given the low word of the command register, and waits until it has left.
void write_icr(uint32_t destination, uint32_t command);

void send_ipi(uint32_t destination, uint8_t vector);
void end_of_interrupt();

// The calling processor's 1 kHz tick.
void start_timer();
void stop_timer();

// Switches the calling processor's local APIC on.
void enable();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::apic
