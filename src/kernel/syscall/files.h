// The calls on paths, open files and volumes. The file systems know no users: every right is checked here.
#pragma once

#include "kernel/syscall/caller.h"

namespace kernel::syscall {

SysResult sys_open(UserText path, uint32_t flags);
SysResult sys_seek(uint64_t number, int64_t position, uint64_t whence);
SysResult sys_readdir(uint64_t number, uint64_t index, UserOut<abi::Dirent> out);

SysResult sys_stat(UserText path, UserOut<abi::Stat> out);
SysResult sys_mkdir(UserText path);
SysResult sys_remove(UserText path);
SysResult sys_rename(UserText from, UserText to);
SysResult sys_chmod(UserText path, uint32_t mode);
SysResult sys_chown(UserText path, uint32_t uid, uint32_t gid);

SysResult sys_mount(UserText device, UserText point);
SysResult sys_umount(UserText point);
SysResult sys_rescan(UserText disk);
SysResult sys_statfs(UserText path, UserOut<abi::StatFs> out);

} // namespace kernel::syscall
