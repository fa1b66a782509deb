// The calls for sockets, names and the network's configuration. An address is a number whose most significant byte is
// its first octet; a time-out of 0 means none, except for `sys_connect`.
#pragma once

#include "kernel/syscall/caller.h"

namespace kernel::syscall {

SysResult sys_connect(uint32_t address, uint16_t port, uint64_t timeout_ms);
SysResult sys_listen(uint16_t port);
SysResult sys_accept(uint64_t number, uint64_t timeout_ms);
SysResult sys_recv(uint64_t number, UserBuffer buffer, uint64_t timeout_ms);
SysResult sys_resolve(UserText name);
SysResult sys_netinfo(UserOut<abi::NetInfo> out);

// What `sys_read` and `sys_write` do with a socket. The buffer is checked and not empty.
SysResult read_from(const sched::process::Socket& socket, UserBuffer buffer, uint64_t timeout_ms = 0);
SysResult write_to(const sched::process::Socket& socket, base::Bytes bytes);

} // namespace kernel::syscall
