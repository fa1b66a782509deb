// The calls that ask about the machine: its clocks, memory, disks and randomness, and its log.
#pragma once

#include "kernel/syscall/caller.h"

namespace kernel::syscall {

SysResult sys_uptime();
SysResult sys_now_ns();
SysResult sys_time();
SysResult sys_sysinfo(UserOut<abi::SysInfo> out);
SysResult sys_info(abi::InfoSelector selector, UserBuffer text);
SysResult sys_random(UserBuffer buffer);
SysResult sys_log(UserText text);
SysResult sys_kcmd(UserText text);

} // namespace kernel::syscall
