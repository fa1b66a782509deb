// The end of a kernel that cannot go on: the log, the crash screen, a report on the EFI partition, and R to restart.
#pragma once

#include <atomic>

#include "kernel/crash/report.h"

namespace kernel::crash {

// Only the first crash of a boot is reported.
extern std::atomic<bool> SHOWN;

// Safe on any processor, in interrupt handlers and whatever locks are held.
[[noreturn]] void raise(const Report& report);

[[noreturn]] void wait_for_reboot();

// False when whatever crashed or hangs holds a lock that allocating takes.
bool heap_is_usable();

} // namespace kernel::crash
