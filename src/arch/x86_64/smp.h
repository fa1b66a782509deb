// Starting the other processors, and asking all of them to do something.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "arch/x86_64/percpu.h"
#include "kernel/initcall.h"

namespace arch::x86_64::smp {

extern std::atomic<uint32_t> BSP_LAPIC; // all ones until `init`

// By processor index; the boot processor's flag stays clear.
extern std::array<std::atomic<bool>, percpu::MAX_CPUS> ONLINE;

// The boot processor and all that came online.
size_t online_count();

// Has every other processor empty its TLB. False when one did not answer in time.
bool flush_tlb_others();

// Runs `function` here and then on every other processor, with interrupts off, and waits (bounded) for them.
void run_on_all(void (*function)());

// The handler of the interrupts that the two calls above send.
void serve_requests();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::smp
