// The log's side doors, for secrets and for crash reports.
#pragma once

#include <span>
#include <string_view>

#include "log/log.h"

inline namespace kovra_os {
namespace log {

// A short text that is not for every user to read: it goes to COM1 and the console, but not into the boot log.
void print_unrecorded(std::string_view text);

// Frees the log's lock if its holder does not, so that a kernel that is going down can still log.
void break_stuck_lock();

// Copies as much of the end of the boot log as fits. Needs no heap, and breaks the lock if it must.
std::string_view boot_log_tail(std::span<char> space);

} // namespace log
} // namespace kovra_os
