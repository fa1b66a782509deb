// The running program, and the programs that it starts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "user/src/sys.h"

namespace kovra {

// The program's own name comes first.
using Arguments = std::span<const std::string_view>;

// Every program defines this; its result is the exit status.
int main(Arguments arguments);

namespace process {

using Id = uint64_t;

constexpr int PANIC_STATUS = 101;

// The kernel's argument records as text; bytes that are not UTF-8 are replaced.
std::vector<std::string> collect_args(std::span<const abi::Argument> records);

[[noreturn]] void exit(int status);

Id id();
uint32_t uid();

// Empty when the kernel does not tell.
std::string username();

// "/" when the kernel does not tell.
std::string cwd();

// Starts a program and does not wait for it.
Result<Id> spawn(std::string_view path, Arguments arguments);

// Replaces this program. It returns only when the kernel refuses.
Errno exec(std::string_view path, Arguments arguments);

// The child's id, and 0 in the child.
Result<Id> fork();

// A child's exit status. Negative values are signals, exceptions or errors: the kernel does not tell them apart.
int64_t wait(Id child);

} // namespace process
} // namespace kovra
