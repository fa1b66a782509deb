// From a command line to a built-in command or a program.
#include <algorithm>

#include "abi/syscall.h"
#include "fs/vfs.h"
#include "kernel/elf.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/line_editor.h"
#include "kernel/shell/redirect.h"
#include "kernel/shell/rights.h"
#include "kernel/shell/shell.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

void report_exit(std::string_view path, int64_t status) {
    if (status > 0)
        log::print("[{} exited with {}]\n", path, status);
    else if (status < 0)
        log::print("[{} terminated: {}]\n", path, termination_text(status));
}

void run_program(std::string_view word, std::string_view rest) {
    const auto path = resolve_program(word);
    if (!path)
        return log::print("{}: command not found\n", word);

    const auto background = in_background(rest);
    elf::Arguments arguments{std::string{fs::last_name(*path)}};
    for (const std::string_view argument : base::words(background.value_or(rest)))
        arguments.emplace_back(argument);

    auto started = elf::spawn_with_uid(*path, arguments);
    if (!started)
        return log::print("{}: {}\n", *path, started.error());
    if (background)
        return log::print("[{}] {}\n", started->process->pid, *path);

    started->process.reset();
    report_exit(*path, started->completion->wait());
}

// Some commands are open to programs only in their harmless forms, or only to some callers.
bool allows_arguments(std::string_view name, std::string_view rest) {
    const auto words = base::words(rest);
    if (name == "aml")
        return rest == "devices";
    if (name == "gpu")
        return words.empty() || words[0] == "mode" || words[0] == "modes";
    if (name == "fsck")
        return !std::ranges::contains(words, "-y") || caller_is_root();

    // Restarting, powering off and taking the screen over are the signed-in user's, as on the desktop, and root's: not
    // those of a program that another user, or an earlier session, left behind.
    if (name == "reboot" || name == "shutdown" || name == "console" || name == "desktop") {
        const auto session = users::current_session();
        return caller_is_root() || (session && session->uid == syscall::caller_uid());
    }
    return true;
}

} // namespace

void execute(std::string_view line) {
    log::audit("shell: {}\n", masked(line));
    // At the console a command runs on the kernel's thread, for whoever its rights are judged as.
    const users::WorkFor for_the_caller{syscall::caller_uid()};

    const auto [word, rest] = split_command(line);
    if (const Command* command = find_command(word)) {
        if (command->accepts(rest))
            command->handler(rest);
    } else
        run_program(word, rest);
}

bool run_for_process(std::string_view line, const sched::process::Descriptor& output) {
    const auto [word, rest] = split_command(line);
    const Command* command = find_command(word);
    if (!command || !command->open_to_processes() || !allows_arguments(word, rest))
        return false;

    log::audit("shell: {}\n", masked(line));
    const Redirection redirection{output};
    if (command->accepts(rest))
        command->handler(rest);
    return true;
}

std::optional<std::string> resolve_program(std::string_view word) {
    const auto found = fs::walk_existing(fs::join("/bin", word));
    return found && found->entry().entry.kind == fs::Kind::File ? std::optional{found->path()} : std::nullopt;
}

base::TextPair split_command(std::string_view line) {
    const auto [word, rest] = base::split_once(line, " ").value_or(base::TextPair{line, ""});
    return {word, base::trim(rest)};
}

std::optional<std::string_view> in_background(std::string_view text) {
    return base::trim(TRY(base::strip_suffix(text, "&")));
}

std::string termination_text(int64_t status) {
    if (status <= abi::EXCEPTION_STATUS_BASE)
        return base::format("CPU exception {}", abi::EXCEPTION_STATUS_BASE - status);
    return status == -abi::SIGNAL_KILL ? "killed" : base::format("code {}", status);
}

} // namespace kernel::shell
