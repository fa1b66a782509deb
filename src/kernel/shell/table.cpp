// The table of built-in commands, in the order of `help`.
#include <algorithm>

#include "kernel/rescue/rescue.h"
#include "kernel/shell/commands.h"
#include "log/log.h"
#include "sched/process.h"

namespace kernel::shell {
namespace {

constexpr Command COMMANDS[] = {
    {"help", "list commands", cmd_help},
    {"clear", "clear the screen", cmd_clear},
    {"echo", "print the arguments", cmd_echo},
    {"mem", "physical memory and heap usage", cmd_mem},
    {"uptime", "time since boot", cmd_uptime},
    {"date", "current date and time from the RTC", cmd_date},
    {"whoami", "current user", cmd_whoami},
    {"users", "list accounts", cmd_users},
    {"useradd", "add account: useradd <name> [admin]", cmd_useradd},
    {"userdel", "remove account: userdel <name>", cmd_userdel},
    {"passwd", "change password: passwd [name]", cmd_passwd},
    {"sudo", "run a command as root: sudo <command>", cmd_sudo},
    {"logout", "end the session", cmd_logout},
    {"lsusb", "USB devices", cmd_lsusb},
    {"mount", "mounted file systems", cmd_mount},
    {"fsck", "check ext2 volume: fsck [-y] [/mount]", cmd_fsck},
    {"umount", "unmount: umount /usb0", cmd_umount},
    {"netstat", "TCP sockets", cmd_netstat},
    {"lsmod", "loaded kernel modules", cmd_lsmod},
    {"insmod", "load a kernel module: insmod <name|path.kko>", cmd_insmod},
    {"keymap", "keyboard layout: keymap [tr|us]", cmd_layout},
    {"cpu", "processor information", cmd_cpu},
    {"lspci", "list PCI devices", cmd_lspci},
    {"acpi", "ACPI tables and platform info", cmd_acpi},
    {"battery", "battery and AC adapter status", cmd_battery},
    {"ps", "list threads and processes", cmd_ps},
    {"kill", "terminate a process: kill <pid>", cmd_kill},
    {"aml", "ACPI AML: aml eval <path> | aml devices", cmd_aml},
    {"desktop", "start the graphical desktop (60 Hz compositor)", cmd_desktop},
    {"console", "leave the desktop and return to the full-screen console", cmd_console},
    {"power", "power status; power profile performance|balanced|powersave", cmd_power},
    {"brightness", "screen brightness: brightness [0-100]", cmd_brightness},
    {"volume", "sound volume: volume [0-100]", cmd_volume},
    {"beep", "play a beep: beep [Hz] [ms]", cmd_beep},
    {"fps", "display and compositor statistics; fps bench: render speed", cmd_fps},
    {"ls", "list a directory: ls [path]", cmd_ls},
    {"cat", "print files: cat <file>...", cmd_cat},
    {"write", "write a line to a file: write <file> <text>", cmd_write},
    {"mkdir", "create a directory", cmd_mkdir},
    {"rm", "remove a file or empty directory", cmd_rm},
    {"df", "file system usage", cmd_df},
    {"disks", "list disks and volumes", cmd_disks},
    {"gpu", "graphics adapter: gpu | gpu modes | gpu mode <W>x<H>", cmd_gpu},
    {"net", "network status: link, DHCP lease, statistics, ARP", cmd_net},
    {"ping", "ping <host|ip> [count]", cmd_ping},
    {"host", "resolve a host name with DNS", cmd_host},
    {"dhcp", "dhcp renew | dhcp release", cmd_dhcp},
    {"programs", "list built-in ring 3 programs", cmd_programs},
    {"run", "run a ring 3 program: run <name> [&]", cmd_run},
    {"reboot", "restart the machine", cmd_reboot},
    {"shutdown", "power off the machine", cmd_shutdown},
    {"dmesg", "kernel log: dmesg [lines] | dmesg save [path]", rescue::cmd_dmesg},
    {"hwinfo", "hardware summary (CPU, memory, PCI, disks)", rescue::cmd_hwinfo},
    {"bootcfg", "boot settings: bootcfg [timeout|cmdline|add|remove]", rescue::cmd_bootcfg},
    {"rollback", "recovery: make the previous kernel the default", rescue::cmd_rollback},
    {"backup", "copy /home and /etc: backup <dir>", rescue::cmd_backup},
    {"restore", "recovery: restore a backup: restore <dir>", rescue::cmd_restore},
    {"factory-reset", "recovery: delete accounts, homes and settings", rescue::cmd_factory_reset},
    {"debug-hang", "test the watchdog: freeze CPU 0 with interrupts off", cmd_debug_hang},
    {"reset-desktop", "restore default desktop settings", rescue::cmd_reset_desktop},
};

// What programs may run. None of these reads the keyboard.
constexpr std::string_view PROCESS_COMMANDS[] = {
    "help",   "fsck",   "mem",     "volume", "beep",    "power",   "brightness",    "uptime",
    "date",   "whoami", "users",   "lsusb",  "mount",   "umount",  "netstat",       "lsmod",
    "insmod", "keymap", "dmesg",   "hwinfo", "bootcfg", "backup",  "reset-desktop", "cpu",
    "lspci",  "acpi",   "battery", "ps",     "aml",     "fps",     "gpu",           "disks",
    "df",     "net",    "ping",    "host",   "desktop", "console", "reboot",        "shutdown",
};

} // namespace

bool Command::open_to_processes() const {
    return std::ranges::contains(PROCESS_COMMANDS, name);
}

const Command* find_command(std::string_view name) {
    const auto found = std::ranges::find(COMMANDS, name, &Command::name);
    return found != std::end(COMMANDS) ? found : nullptr;
}

void cmd_help(std::string_view) {
    const bool for_process = sched::current_process() != nullptr;
    if (for_process)
        log::print("Kernel commands:\n");

    for (const Command& command : COMMANDS) {
        if (!for_process || command.open_to_processes())
            log::print("  {:<14} {}\n", command.name, command.help);
    }
}

} // namespace kernel::shell
