// The commands about threads, processes and the programs built into the kernel.
#include "abi/syscall.h"
#include "base/number.h"
#include "base/text.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "kernel/shell/shell.h"
#include "kernel/syscall/caller.h"
#include "kernel/usermode.h"
#include "log/log.h"
#include "sched/process.h"

namespace kernel::shell {
namespace {

constexpr std::array<std::string_view, 5> STATE_NAMES{"ready", "running", "sleeping", "blocked", "dead"};

void start_in_background(const usermode::Program& program) {
    if (const auto started = usermode::spawn(program))
        log::print("[{}] {} started in background\n", started->process->pid, program.name);
    else
        log::print("run: {}\n", started.error());
}

void run_in_foreground(const usermode::Program& program) {
    const auto status = usermode::run(program);
    if (!status)
        log::print("run: {}\n", status.error());
    else if (*status >= 0)
        log::print("[{} exited with {}]\n", program.name, *status);
    else if (*status <= abi::EXCEPTION_STATUS_BASE)
        log::print("[{} killed by CPU exception {}]\n", program.name, abi::EXCEPTION_STATUS_BASE - *status);
    else
        log::print("[{} terminated: {}]\n", program.name, termination_text(*status));
}

} // namespace

void cmd_ps(std::string_view) {
    log::print("  TID  PID  CPU  STATE     CPU(ms)  NAME\n");
    for (const sched::ThreadInfo& thread : sched::threads())
        log::print("{:>5} {:>4}  {:>3}  {:<9} {:>7}  {}\n", thread.id, thread.pid, thread.cpu,
                   STATE_NAMES[std::to_underlying(thread.state)], thread.cpu_ms, base::printable(thread.name));

    for (const sched::process::Info& process : sched::process::list()) {
        if (process.alive)
            log::print("  process {:>4}  {}\n", process.pid, base::printable(process.name));
    }
    log::print("{} live processes, {} context switches\n", sched::process::live_count(), sched::TOTAL_SWITCHES.load());
}

void cmd_kill(std::string_view number) {
    const auto pid = base::parse<sched::process::Pid>(number);
    if (!pid)
        return print_usage("kill");

    const auto process = sched::process::find(*pid);
    if (process && !caller_is_root() && process->uid != syscall::caller_uid())
        return log::print("kill: {}: izin yok (yönetici için: sudo)\n", *pid);

    if (process && sched::signal_process(*pid, abi::SIGNAL_KILL))
        log::print("killed pid {}\n", *pid);
    else
        log::print("kill: no process {}\n", *pid);
}

void cmd_programs(std::string_view) {
    for (const usermode::Program& program : usermode::PROGRAMS)
        log::print("  {:<11} {}\n", program.name, program.description);
}

void cmd_run(std::string_view arguments) {
    const auto background = in_background(arguments);
    const usermode::Program* program = usermode::find(background.value_or(arguments));
    if (!program)
        print_usage("run");
    else if (background)
        start_in_background(*program);
    else
        run_in_foreground(*program);
}

} // namespace kernel::shell
