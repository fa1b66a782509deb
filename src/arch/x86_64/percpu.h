// What each processor keeps for itself. In the kernel the GS base points at the processor's record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sched {
struct Thread;
}

namespace arch::x86_64::percpu {

constexpr size_t MAX_CPUS = 256;

struct Cpu {
    Cpu* self;
    uint64_t kernel_stack_top; // where a system call starts its stack
    uint64_t user_stack;       // the system-call entry's scratch word
    sched::Thread* thread;     // null until this processor runs the scheduler
    uint32_t index;
    uint32_t lapic_id;
    uint32_t atomic_depth;        // spin locks held plus interrupt handlers running: no sleeping unless 0
    bool interrupts_were_enabled; // before the outermost spin lock was taken
    bool efficiency_core;
};

// entry.S knows these.
static_assert(offsetof(Cpu, kernel_stack_top) == 8 && offsetof(Cpu, user_stack) == 16);

// Reads a field in one instruction, so the thread cannot move to another processor half-way.
template <typename T, size_t OFFSET>
inline T load() {
    T value;
    asm volatile("mov %%gs:%c1, %0" : "=r"(value) : "i"(OFFSET) : "memory");
    return value;
}

// The calling processor's record. Interrupts must be off for as long as it is used.
inline Cpu& current() {
    return *load<Cpu*, offsetof(Cpu, self)>();
}

inline uint32_t index() {
    return load<uint32_t, offsetof(Cpu, index)>();
}

inline sched::Thread* thread() {
    return load<sched::Thread*, offsetof(Cpu, thread)>();
}

Cpu& of(size_t index);

// Makes record `index` the calling processor's. The first thing a processor does: locks need it.
void install(size_t index);

} // namespace arch::x86_64::percpu
