// The kernel log. The caller ends each line with "\n". This header needs nothing else of the kernel, so pure cores
// may log too; on the host, tests/support/log.h collects their lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/format.h"

// `log` is also a C function; the inline namespace keeps the two declarations apart.
inline namespace kovra_os {
namespace log {

void vserial(std::string_view pattern, std::format_args args);
void vprint(std::string_view pattern, std::format_args args);
void vemergency(std::string_view pattern, std::format_args args);

// Writes to COM1 and the boot log. Drivers and file systems log this way. A line that repeats is written five times,
// and then counted until a different one comes.
template <class... Args>
void serial(base::FormatString<Args...> pattern, const Args&... args) {
    vserial(pattern.get(), base::format_args(args...));
}

// Writes to COM1, the boot log and the text console, unless the shell has redirected this thread's output. What the
// console shows is never folded on COM1.
template <class... Args>
void print(base::FormatString<Args...> pattern, const Args&... args) {
    vprint(pattern.get(), base::format_args(args...));
}

// Like print, for a kernel that is going down: it breaks locks and takes over the screen.
template <class... Args>
void emergency(base::FormatString<Args...> pattern, const Args&... args) {
    vemergency(pattern.get(), base::format_args(args...));
}

// A program's output: like print, but never redirected, and of any length.
void write_console(std::string_view text);

// A line that a program logs, to COM1 and the boot log. Unlike the kernel's own lines it is never folded when it
// repeats: each is that program's news, and the log's size bounds a program that writes without end.
void program_line(std::string_view line);

// A copy of everything logged since boot.
std::vector<uint8_t> boot_log();

} // namespace log
} // namespace kovra_os
