// The processor's side of the `syscall` instruction. The calls themselves are in kernel/syscall/.
#pragma once

#include <cstddef>

#include "arch/x86_64/percpu.h"
#include "kernel/initcall.h"

namespace arch::x86_64::syscall {

// The index of the calling processor; 0 is the boot processor.
inline size_t cpu_index() {
    return percpu::index();
}

// Points the calling processor's `syscall` at the kernel's entry.
void enable();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::syscall
