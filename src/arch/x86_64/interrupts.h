// The interrupt flag of the calling processor. Handlers are registered in idt.h.
#pragma once

#include "arch/x86_64/cpu.h"

namespace arch::x86_64::interrupts {

inline bool enabled() {
    uint64_t flags;
    asm volatile("pushfq; pop %0" : "=r"(flags) : : "memory");
    return flags & cpu::FLAG_INTERRUPTS;
}

inline void enable() {
    asm volatile("sti" : : : "memory");
}

inline void disable() {
    asm volatile("cli" : : : "memory");
}

// Halts until the next interrupt has been handled. No interrupt can slip in before the halt.
inline void enable_and_halt() {
    asm volatile("sti; hlt" : : : "memory");
}

// Keeps interrupts off, and so the thread on its processor, for a scope.
class [[nodiscard]] Disabled {
public:
    Disabled() : were_enabled_(enabled()) { disable(); }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

    ~Disabled() {
        if (were_enabled_)
            enable();
    }

private:
    bool were_enabled_;
};

} // namespace arch::x86_64::interrupts
