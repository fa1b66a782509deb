// The system calls of the desktop: windows, polling them, the clipboard and setting commands.
#pragma once

#include "abi/window.h"
#include "kernel/syscall/user_memory.h"

namespace kernel::syscall {

SysResult sys_win_create(uint64_t width, uint64_t height, UserText title);
SysResult sys_win_present(uint64_t window, UserIn<uint32_t> pixels, uint64_t width, uint64_t height);
SysResult sys_win_present_rect(uint64_t window, UserIn<uint32_t> pixels, uint64_t packed_size, uint64_t packed_rect);
SysResult sys_win_event(uint64_t window, UserOut<abi::WindowEvent> event, uint64_t timeout_ms);
SysResult sys_win_close(uint64_t window);
SysResult sys_set_kiosk(uint64_t window, uint64_t on);
SysResult sys_poll(UserIn<abi::PollEntry> entries, uint64_t count, uint64_t timeout_ms);
SysResult sys_clipboard(uint64_t operation, UserBuffer buffer);
SysResult sys_desktop_set(UserText key, UserText value);

} // namespace kernel::syscall
