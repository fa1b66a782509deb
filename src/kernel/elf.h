// Starting programs from files: static ELF executables, and scripts through the interpreter that their "#!" line names.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "abi/syscall.h"
#include "fs/error.h"
#include "kernel/elf_format.h"
#include "sched/process.h"

namespace kernel::elf {

// It formats as its English text.
struct LoadError {
    LoadError(fs::FsError error) : cause(error) {}
    LoadError(ImageError error) : cause(error) {}

    std::string_view to_string() const;
    abi::Errno errno_() const;

    std::variant<fs::FsError, ImageError> cause;
};

template <typename T>
using Result = std::expected<T, LoadError>;

using Arguments = std::vector<std::string>;

// A program in memory of its own, with its arguments on the stack, that does not run yet.
struct Image {
    std::string name;
    memory::AddressSpace memory;
    arch::x86_64::Frame registers;
};

// `path` is absolute and normalised. `uid` must be allowed to execute the file, and a script's interpreter too.
Result<Image> load(std::string_view path, const Arguments& arguments, uint32_t uid);

// Starts a process named after the last part of `path`; the first argument is the program's own name. From a process it
// inherits the working directory, descriptors 0 to 2 and, without `uid`, the user. From a kernel thread it begins in
// "/" on the console and, without `uid`, as `users::acting_uid`: with nobody signed in that is refused.
Result<sched::process::Started> spawn_with_uid(std::string_view path, const Arguments& arguments,
                                               std::optional<uint32_t> uid = std::nullopt);

} // namespace kernel::elf
