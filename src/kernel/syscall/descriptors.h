// The calls that work on a descriptor of any kind.
#pragma once

#include "kernel/syscall/caller.h"

namespace kernel::syscall {

// Gives how many bytes were taken, which may be fewer than all.
SysResult write_descriptor(const sched::process::Descriptor& descriptor, base::Bytes bytes);

SysResult sys_write(uint64_t number, UserBytes bytes);
SysResult sys_read(uint64_t number, UserBuffer buffer);
SysResult sys_close(uint64_t number);
SysResult sys_tty(uint64_t number, uint32_t mode);

} // namespace kernel::syscall
