// The kernel log. The caller ends each line with "\n". This header needs nothing else of the kernel, so pure cores
// may log too; on the host, tests/support/log.h collects their lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/shown.h"

// `log` is also a C function; the inline namespace keeps the two declarations apart.
inline namespace kovra_os {
namespace log {

// Every user may read the boot log (`dmesg`), so what a user types or is shown never goes into it: that goes to COM1,
// which no program can read, and the screen.
//
// Each of these writes its pattern as it stands and every argument through `base::shown`: a name, a label or any
// other text is escaped, whoever made it, unless it is `base::Styled`. So the only control characters that reach the
// console, COM1 or the log are those that a pattern in this source, or the console's colour, put there.

template <class... Args>
void serial(base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void announce(base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void print(base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void audit(base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void emergency(base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void for_user(uint32_t uid, base::FormatString<Args...> pattern, const Args&... args);
template <class... Args>
void record(base::FormatString<Args...> pattern, const Args&... args);

// A pattern of this source and its arguments, each already passed through `base::shown`. Only the sinks below make
// one, so that nothing else can hand the log, or what a redirected command prints, a pattern made at run time.
class Checked {
public:
    void write_to(base::FunctionRef<void(std::string_view)> sink) const { base::vformat_to(sink, pattern_, args_); }
    std::string text() const { return base::vformat(pattern_, args_); }

private:
    Checked(std::string_view pattern, std::format_args args) : pattern_(pattern), args_(args) {}

    std::string_view pattern_;
    std::format_args args_;

    template <class... Args>
    friend void serial(base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void announce(base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void print(base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void audit(base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void emergency(base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void for_user(uint32_t uid, base::FormatString<Args...> pattern, const Args&... args);
    template <class... Args>
    friend void record(base::FormatString<Args...> pattern, const Args&... args);
};

// Where each sink's text goes: defined in log.cpp, and on the host by the tests' collector.
namespace sink {
void serial(const Checked& text);
void announce(const Checked& text);
void print(const Checked& text);
void audit(const Checked& text);
void emergency(const Checked& text);
void for_user(uint32_t uid, const Checked& text);
void record(const Checked& text);
} // namespace sink

// Writes to COM1 and the boot log. Drivers and file systems log this way. A line that repeats is written five times,
// and then counted until a different one comes.
template <class... Args>
void serial(base::FormatString<Args...> pattern, const Args&... args) {
    sink::serial(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// Writes to COM1, the boot log and the text console: the boot's own lines.
template <class... Args>
void announce(base::FormatString<Args...> pattern, const Args&... args) {
    sink::announce(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// Writes to COM1 and the text console, unless the shell has redirected this thread's output, never folded. The
// shell's prompts, the echo of what is typed and what commands print go this way.
template <class... Args>
void print(base::FormatString<Args...> pattern, const Args&... args) {
    sink::print(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// Writes a line about what a user did, in his own words (the command lines he runs), to COM1 only.
template <class... Args>
void audit(base::FormatString<Args...> pattern, const Args&... args) {
    sink::audit(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// Like print, for a kernel that is going down: it breaks locks and takes over the screen.
template <class... Args>
void emergency(base::FormatString<Args...> pattern, const Args&... args) {
    sink::emergency(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// A line that the kernel writes on behalf of a program or a user (a crash, a setting, a picture's path), to COM1 and
// the boot log, where it is kept in the share of `uid`, with that user's programs' own lines: whatever a user can make
// the kernel say pushes out only his own older lines. Cut visibly to `KeptLog::LONGEST_USER_LINE`.
template <class... Args>
void for_user(uint32_t uid, base::FormatString<Args...> pattern, const Args&... args) {
    sink::for_user(uid, Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// A record of a sign-in or a right (a sign-in, a failed one, sudo, an account made or removed), to COM1 and the boot
// log, where such records are kept apart from everything else: no flood of other lines pushes them out.
template <class... Args>
void record(base::FormatString<Args...> pattern, const Args&... args) {
    sink::record(Checked(pattern.get(), base::format_args(base::shown(args)...)));
}

// A program's output on the console: like print, but never redirected, and of any length. The program's line ends,
// tabs, backspaces and colours act (`base::TerminalText`); any other control character is shown escaped.
void write_console(std::string_view text);

// A line that a program logs, to COM1 and the boot log. Unlike the kernel's own lines it is never folded when it
// repeats: each is that program's news, and the log's size bounds a program that writes without end. It is written
// escaped, line ends included.
// The log keeps each user's lines in a share of their own, so that no user's lines push out the kernel's or another's.
void program_line(uint32_t uid, std::string_view line);

// A copy of everything logged since boot.
std::vector<uint8_t> boot_log();

} // namespace log
} // namespace kovra_os
