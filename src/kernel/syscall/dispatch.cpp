// The table of system calls, and the way from the `syscall` instruction to a handler and back.
#include <array>

#include "kernel/syscall/account.h"
#include "kernel/syscall/descriptors.h"
#include "kernel/syscall/files.h"
#include "kernel/syscall/handler.h"
#include "kernel/syscall/network.h"
#include "kernel/syscall/processes.h"
#include "kernel/syscall/system.h"
#include "kernel/syscall/windows.h"

namespace kernel::syscall {
namespace {

using abi::Call;

struct Row {
    Call call;
    Handler handler;
};

constexpr Row ROWS[] = {
    // Processes.
    {Call::Exit, HANDLER<sys_exit>},
    {Call::Sleep, HANDLER<sys_sleep>},
    {Call::GetPid, HANDLER<sys_getpid>},
    {Call::Spawn, HANDLER<sys_spawn>},
    {Call::Wait, HANDLER<sys_wait>},
    {Call::Mmap, HANDLER<sys_mmap>},
    {Call::Kill, HANDLER<sys_kill>},
    {Call::GetUid, HANDLER<sys_getuid>},
    {Call::UserName, HANDLER<sys_username>},
    {Call::Fork, HANDLER<sys_fork>},
    {Call::Exec, HANDLER<sys_exec>},
    {Call::GetCwd, HANDLER<sys_getcwd>},

    // Descriptors.
    {Call::Write, HANDLER<sys_write>},
    {Call::Read, HANDLER<sys_read>},
    {Call::Close, HANDLER<sys_close>},
    {Call::Tty, HANDLER<sys_tty>},

    // Windows and the desktop.
    {Call::WinCreate, HANDLER<sys_win_create>},
    {Call::WinPresent, HANDLER<sys_win_present>},
    {Call::WinPresentRect, HANDLER<sys_win_present_rect>},
    {Call::WinEvent, HANDLER<sys_win_event>},
    {Call::WinClose, HANDLER<sys_win_close>},
    {Call::SetKiosk, HANDLER<sys_set_kiosk>},
    {Call::Poll, HANDLER<sys_poll>},
    {Call::Clipboard, HANDLER<sys_clipboard>},
    {Call::DesktopSet, HANDLER<sys_desktop_set>},

    // Files and volumes.
    {Call::Open, HANDLER<sys_open>},
    {Call::Seek, HANDLER<sys_seek>},
    {Call::Stat, HANDLER<sys_stat>},
    {Call::ReadDir, HANDLER<sys_readdir>},
    {Call::MkDir, HANDLER<sys_mkdir>},
    {Call::Remove, HANDLER<sys_remove>},
    {Call::Rename, HANDLER<sys_rename>},
    {Call::Chmod, HANDLER<sys_chmod>},
    {Call::Chown, HANDLER<sys_chown>},
    {Call::Mount, HANDLER<sys_mount>},
    {Call::Umount, HANDLER<sys_umount>},
    {Call::Rescan, HANDLER<sys_rescan>},
    {Call::StatFs, HANDLER<sys_statfs>},

    // The network.
    {Call::Connect, HANDLER<sys_connect>},
    {Call::Listen, HANDLER<sys_listen>},
    {Call::Accept, HANDLER<sys_accept>},
    {Call::Resolve, HANDLER<sys_resolve>},
    {Call::Recv, HANDLER<sys_recv>},
    {Call::NetInfo, HANDLER<sys_netinfo>},

    // The machine.
    {Call::Uptime, HANDLER<sys_uptime>},
    {Call::Time, HANDLER<sys_time>},
    {Call::SysInfo, HANDLER<sys_sysinfo>},
    {Call::NowNs, HANDLER<sys_now_ns>},
    {Call::Log, HANDLER<sys_log>},
    {Call::KernelCommand, HANDLER<sys_kcmd>},
    {Call::Info, HANDLER<sys_info>},
    {Call::Random, HANDLER<sys_random>},
    {Call::Account, HANDLER<sys_account>},
};

constexpr auto HANDLERS = [] {
    std::array<Handler, abi::CALL_COUNT> handlers{};
    for (const Row& row : ROWS)
        handlers[std::to_underlying(row.call)] = row.handler;
    return handlers;
}();

} // namespace

// entry.S calls this with interrupts on.
void dispatch(Frame& frame) asm("syscall_dispatch");

void dispatch(Frame& frame) {
    const Handler handler = frame.rax < HANDLERS.size() ? HANDLERS[frame.rax] : nullptr;
    frame.rax = handler ? handler(frame) : std::to_underlying(Errno::NoSuchCall);
    sched::process::exit_if_signalled();
}

} // namespace kernel::syscall
