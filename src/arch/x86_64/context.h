// Moving from one kernel stack to another. The code is in entry.S.
#pragma once

#include <array>
#include <cstdint>
#include <new>

namespace arch::x86_64::context {

// Leaves the present stack for good.
extern "C" [[noreturn]] void run_on_stack(uint64_t top, void (*function)());

// Returns when somebody switches back to `*old_stack_pointer`.
extern "C" void switch_stacks(uint64_t* old_stack_pointer, uint64_t new_stack_pointer);

// Lays out an empty stack so that switching to it calls `start`; gives the stack pointer to switch to.
inline uint64_t prepare_stack(uint64_t top, void (*start)()) {
    struct Layout {
        std::array<uint64_t, 6> saved_registers;
        void (*return_address)();
        uint64_t no_caller;
    };

    const uint64_t stack_pointer = top - sizeof(Layout);
    new (reinterpret_cast<void*>(stack_pointer)) Layout{{}, start, 0};
    return stack_pointer;
}

} // namespace arch::x86_64::context
