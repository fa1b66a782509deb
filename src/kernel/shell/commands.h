// The built-in commands. A handler gets the trimmed text after the command word, and prints its errors as it does its
// results. It may be running for a program whose output is a file, so it never prints while it holds a lock.
#pragma once

#include <cstdint>
#include <string_view>

namespace kernel::shell {

// How many white-space-separated words a command takes. A line has no quoting, so a path is one word: a second word
// is a mistake to show, not a part of the name.
struct Words {
    static constexpr uint8_t ANY = 0xFF;

    uint8_t least = 0;
    uint8_t most = 0;
};

struct Command {
    std::string_view name;
    std::string_view help;
    void (*handler)(std::string_view arguments);
    Words words = {};
    std::string_view usage = {}; // what follows "usage: "; the bare name when empty

    bool open_to_processes() const;
    // Prints the usage line when the count of words is not one the command takes.
    bool accepts(std::string_view arguments) const;
};

// Null when there is none of that name.
const Command* find_command(std::string_view name);

// The line "usage: ..." of a command, for a handler that meets an argument it cannot use.
void print_usage(std::string_view name);

// table.cpp
void cmd_help(std::string_view arguments);

// accounts.cpp
void cmd_whoami(std::string_view arguments);
void cmd_users(std::string_view arguments);
void cmd_useradd(std::string_view arguments);
void cmd_userdel(std::string_view name);
void cmd_passwd(std::string_view name);
void cmd_sudo(std::string_view line);
void cmd_logout(std::string_view arguments);

// files.cpp
void cmd_ls(std::string_view name);
void cmd_cat(std::string_view names);
void cmd_write(std::string_view arguments);
void cmd_mkdir(std::string_view name);
void cmd_rm(std::string_view name);

// disks.cpp
void cmd_df(std::string_view arguments);
void cmd_disks(std::string_view arguments);
void cmd_mount(std::string_view arguments);
void cmd_umount(std::string_view name);
void cmd_fsck(std::string_view arguments);

// processes.cpp
void cmd_ps(std::string_view arguments);
void cmd_kill(std::string_view number);
void cmd_programs(std::string_view arguments);
void cmd_run(std::string_view arguments);

// modules.cpp
void cmd_lsmod(std::string_view arguments);
void cmd_insmod(std::string_view name);

// network.cpp
void cmd_net(std::string_view arguments);
void cmd_netstat(std::string_view arguments);
void cmd_ping(std::string_view arguments);
void cmd_host(std::string_view name);
void cmd_dhcp(std::string_view action);

// system.cpp
void cmd_clear(std::string_view arguments);
void cmd_echo(std::string_view text);
void cmd_mem(std::string_view arguments);
void cmd_uptime(std::string_view arguments);
void cmd_date(std::string_view arguments);
void cmd_layout(std::string_view name);
void cmd_debug_hang(std::string_view arguments);

// hardware.cpp
void cmd_cpu(std::string_view arguments);
void cmd_lspci(std::string_view arguments);
void cmd_lsusb(std::string_view arguments);
void cmd_acpi(std::string_view arguments);
void cmd_aml(std::string_view arguments);

// power.cpp
void cmd_battery(std::string_view arguments);
void cmd_power(std::string_view arguments);
void cmd_brightness(std::string_view percent);
void cmd_reboot(std::string_view arguments);
void cmd_shutdown(std::string_view arguments);

// sound.cpp
void cmd_volume(std::string_view percent);
void cmd_beep(std::string_view arguments);

// screen.cpp
void cmd_desktop(std::string_view arguments);
void cmd_console(std::string_view arguments);
void cmd_fps(std::string_view benchmark);
void cmd_gpu(std::string_view arguments);

} // namespace kernel::shell
