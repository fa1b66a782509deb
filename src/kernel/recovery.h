// Recovery mode: a boot straight to the text shell, for administrators only and with root's rights.
#pragma once

#include <atomic>

namespace kernel::recovery {

// Decided once, before the shell starts.
extern std::atomic<bool> ACTIVE;

// Looks for the boot flag, and gives a person a moment to press B. Keys typed meanwhile are dropped.
bool detect();

} // namespace kernel::recovery
