// The calls by which a process starts others, waits for them, grows and ends.
#pragma once

#include "kernel/syscall/caller.h"

namespace kernel::syscall {

SysResult sys_exit(int32_t status);
SysResult sys_sleep(uint64_t milliseconds);
SysResult sys_getpid();
SysResult sys_getuid();
SysResult sys_username(UserBuffer name);
SysResult sys_getcwd(UserBuffer path);
SysResult sys_mmap(uint64_t length);
SysResult sys_spawn(UserText path, UserIn<abi::Argument> arguments, uint64_t count);
SysResult sys_fork(arch::x86_64::Frame& registers);
SysResult sys_exec(arch::x86_64::Frame& registers, UserText path, UserIn<abi::Argument> arguments, uint64_t count);
SysResult sys_wait(uint64_t pid, uint64_t flags);
SysResult sys_kill(uint64_t pid, uint64_t signal);

} // namespace kernel::syscall
