// The registers that entry.S saves on the kernel stack for an interrupt, an exception or a system call.
#pragma once

#include <cstdint>

namespace arch::x86_64 {

struct Frame {
    uint64_t r15, r14, r13, r12, r11, r10, r9, r8;
    uint64_t rbp, rdi, rsi, rdx, rcx, rbx, rax;
    uint64_t vector, error;
    uint64_t rip, cs, rflags, rsp, ss;

    bool from_user() const { return (cs & 3) != 0; }
};

// Loads every register from `frame` and continues where it says. Interrupts must be off.
extern "C" [[noreturn]] void resume_frame(const Frame* frame);

} // namespace arch::x86_64
