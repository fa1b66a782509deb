// The text shell: sign-in at the console, command lines, and the commands that programs may run. See docs/shell.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "sched/descriptor.h"

namespace kernel::shell {

// The boot thread's last job. It sleeps while the desktop has the screen.
[[noreturn]] void run();

std::string prompt();

// Runs a built-in command or a program. The line is trimmed and not empty.
void execute(std::string_view line);

// Runs a command for the calling process and sends what it prints to `output`. False when that is not allowed.
bool run_for_process(std::string_view line, const sched::process::Descriptor& output);

// The file that a command word names: the word itself when it begins with "/", or else one in /bin.
std::optional<std::string> resolve_program(std::string_view word);

// What stands before the first space, and the trimmed rest.
base::TextPair split_command(std::string_view line);

// The text without its final "&"; nothing when it has none.
std::optional<std::string_view> in_background(std::string_view text);

// Why a program ended, given its negative status: "killed", "code -15" or "CPU exception 14".
std::string termination_text(int64_t status);

} // namespace kernel::shell
