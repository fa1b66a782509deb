// What every handler of a system call needs: who is calling, and that process's paths and descriptors.
#pragma once

#include <string>

#include "fs/error.h"
#include "kernel/syscall/user_memory.h"
#include "sched/process.h"

namespace fs {

// Lets TRY pass a file system's error out of a handler.
inline abi::Errno convert_error(FsError error, base::As<abi::Errno>) {
    return abi::Errno{errno_(error)};
}

} // namespace fs

namespace kernel::syscall {

// Only for handlers, which always run on a process's thread.
inline sched::process::Process& current() {
    return *sched::current_process();
}

// The calling process's user, or `users::effective_uid` on a kernel thread.
uint32_t caller_uid();

// `AccessDenied` unless `allowed`.
Result<void> permit(bool allowed);

// Absolute: joined to the caller's working directory, and nothing more. The call's walk resolves "." and "..".
Result<std::string> resolve(UserText path);

Result<sched::process::Descriptor> descriptor_of(uint64_t number);

// Gives the new descriptor's number.
SysResult install(sched::process::Descriptor descriptor);

} // namespace kernel::syscall
