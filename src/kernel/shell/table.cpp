// The table of built-in commands, in the order of `help`.
#include <algorithm>

#include "base/text.h"
#include "kernel/rescue/rescue.h"
#include "kernel/shell/commands.h"
#include "log/log.h"
#include "sched/process.h"

namespace kernel::shell {
namespace {

constexpr Words NONE{0, 0};
constexpr uint8_t ANY = Words::ANY;

constexpr Command COMMANDS[] = {
    {"help", "list commands", cmd_help, NONE},
    {"clear", "clear the screen", cmd_clear, NONE},
    {"echo", "print the arguments", cmd_echo, {0, ANY}},
    {"mem", "physical memory and heap usage", cmd_mem, NONE},
    {"uptime", "time since boot", cmd_uptime, NONE},
    {"date", "current date and time from the RTC", cmd_date, NONE},
    {"whoami", "current user", cmd_whoami, NONE},
    {"users", "list accounts", cmd_users, NONE},
    {"useradd", "add account: useradd <name> [admin]", cmd_useradd, {1, 2}, "useradd <name> [admin]"},
    {"userdel", "remove account: userdel <name>", cmd_userdel, {1, 1}, "userdel <name>"},
    {"passwd", "change password: passwd [name]", cmd_passwd, {0, 1}, "passwd [name]"},
    {"sudo", "run a command as root: sudo <command>", cmd_sudo, {1, ANY}, "sudo <command>"},
    {"logout", "end the session", cmd_logout, NONE},
    {"lsusb", "USB devices", cmd_lsusb, NONE},
    {"mount", "mounted file systems", cmd_mount, NONE},
    {"fsck", "check an ext2, FAT32 or exFAT volume: fsck [-y] [/mount]", cmd_fsck, {0, 2}, "fsck [-y] [/mount]"},
    {"umount", "unmount: umount /media/usb0", cmd_umount, {1, 1}, "umount <mount point>"},
    {"netstat", "TCP sockets", cmd_netstat, NONE},
    {"lsmod", "loaded kernel modules", cmd_lsmod, NONE},
    {"insmod", "load a kernel module: insmod <name|path.kko>", cmd_insmod, {1, 1}, "insmod <name|path.kko>"},
    {"keymap", "keyboard layout: keymap [tr|us]", cmd_layout, {0, 1}, "keymap [tr|us]"},
    {"cpu", "processor information", cmd_cpu, NONE},
    {"lspci", "list PCI devices", cmd_lspci, NONE},
    {"acpi", "ACPI tables and platform info", cmd_acpi, NONE},
    {"battery", "battery and AC adapter status", cmd_battery, NONE},
    {"ps", "list threads and processes", cmd_ps, NONE},
    {"kill", "terminate a process: kill <pid>", cmd_kill, {1, 1}, "kill <pid>"},
    {"aml", "ACPI AML: aml eval <path> | aml devices", cmd_aml, {0, 2}, "aml eval <\\path>   aml devices"},
    {"desktop", "start the graphical desktop (60 Hz compositor)", cmd_desktop, NONE},
    {"console", "leave the desktop and return to the full-screen console", cmd_console, NONE},
    {"power",
     "power status; power profile performance|balanced|powersave",
     cmd_power,
     {0, 2},
     "power [profile performance|balanced|powersave]"},
    {"brightness", "screen brightness: brightness [0-100]", cmd_brightness, {0, 1}, "brightness [0-100]"},
    {"volume", "sound volume: volume [0-100]", cmd_volume, {0, 1}, "volume [0-100]"},
    {"beep", "play a beep: beep [Hz] [ms]", cmd_beep, {0, 2}, "beep [Hz] [ms]"},
    {"fps", "display and compositor statistics; fps bench: render speed", cmd_fps, {0, 1}, "fps [dock|drag|bench]"},
    {"ls", "list a directory: ls [path]", cmd_ls, {0, 1}, "ls [path]"},
    {"cat", "print files: cat <file>...", cmd_cat, {1, ANY}, "cat <file>..."},
    {"write", "write a line to a file: write <file> <text>", cmd_write, {2, ANY}, "write <file> <text>"},
    {"mkdir", "create a directory", cmd_mkdir, {1, 1}, "mkdir <path>"},
    {"rm", "remove a file or empty directory", cmd_rm, {1, 1}, "rm <path>"},
    {"df", "file system usage", cmd_df, NONE},
    {"disks", "list disks and volumes", cmd_disks, NONE},
    {"gpu",
     "graphics adapter: gpu | gpu modes | gpu mode <W>x<H>",
     cmd_gpu,
     {0, 2},
     "gpu | gpu modes | gpu mode <W>x<H>"},
    {"net", "network status: link, DHCP lease, statistics, ARP", cmd_net, NONE},
    {"ping", "ping <host|ip> [count]", cmd_ping, {1, 2}, "ping <host|ip> [count]"},
    {"host", "resolve a host name with DNS", cmd_host, {1, 1}, "host <name>"},
    {"dhcp", "dhcp renew | dhcp release", cmd_dhcp, {1, 1}, "dhcp renew | dhcp release"},
    {"programs", "list built-in ring 3 programs", cmd_programs, NONE},
    {"run", "run a ring 3 program: run <name> [&]", cmd_run, {1, 2}, "run <program> [&]  (see 'programs')"},
    {"reboot", "restart the machine", cmd_reboot, NONE},
    {"shutdown", "power off the machine", cmd_shutdown, NONE},
    {"dmesg",
     "kernel log: dmesg [lines] | dmesg save [path]",
     rescue::cmd_dmesg,
     {0, 2},
     "dmesg [lines] | dmesg save [path]"},
    {"hwinfo", "hardware summary (CPU, memory, PCI, disks)", rescue::cmd_hwinfo, NONE},
    {"bootcfg",
     "boot settings: bootcfg [timeout|cmdline|add|remove]",
     rescue::cmd_bootcfg,
     {0, ANY},
     "bootcfg [timeout <s> | cmdline <text> | add <flag> | remove <flag>]"},
    {"rollback", "recovery: make the previous kernel the default", rescue::cmd_rollback, NONE},
    {"backup",
     "copy /home and /etc: backup <dir>",
     rescue::cmd_backup,
     {1, 1},
     "backup <directory>   (ör. backup /media/usb1)"},
    {"restore",
     "recovery: restore a backup: restore <dir>",
     rescue::cmd_restore,
     {1, 1},
     "restore <backup directory>"},
    {"factory-reset", "recovery: delete accounts, homes and settings", rescue::cmd_factory_reset, NONE},
    {"debug-hang", "test the watchdog: freeze CPU 0 with interrupts off", cmd_debug_hang, NONE},
    {"reset-desktop", "restore default desktop settings", rescue::cmd_reset_desktop, NONE},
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

bool Command::accepts(std::string_view arguments) const {
    const size_t count = base::words(arguments).size();
    if (count >= words.least && (words.most == Words::ANY || count <= words.most))
        return true;

    print_usage(name);
    return false;
}

void print_usage(std::string_view name) {
    if (const Command* command = find_command(name))
        log::print("usage: {}\n", command->usage.empty() ? command->name : command->usage);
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
