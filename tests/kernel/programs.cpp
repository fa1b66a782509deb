// Starting programs without a shell.
#include "base/number.h"
#include "kernel/elf.h"
#include "kernel/usermode.h"
#include "log/log.h"
#include "tests/kernel/scenario.h"

using scenario::check_no_leak;

// The arguments are a uid, the program's path, and the program's own arguments.
static void run_program(scenario::Arguments arguments) {
    const kernel::elf::Arguments words(arguments.begin() + 1, arguments.end());
    const auto started = kernel::elf::spawn_with_uid(words[0], words, base::parse<uint32_t>(arguments[0]).value());
    if (!CHECK(started))
        return log::serial("{}: {}\n", words[0], started.error());

    const int64_t status = started->completion->wait();
    if (!CHECK(status == 0))
        log::serial("{} ended with status {}\n", words[0], status);
}

// run:1000:/bin/program:argument passes when the program exits with 0.
SCENARIO(run) {
    run_program(arguments);
}

// The same, at least twice, and the kernel must get back all its memory.
SCENARIO(run_without_leak) {
    check_no_leak([&] { run_program(arguments); });
}

SCENARIO(built_in_programs) {
    using namespace kernel::usermode;

    const auto spinner = spawn(*find("spin")).value();
    const sched::process::Pid pid = spinner.process->pid;
    CHECK(run(*find("counter")) == 5);
    CHECK(sched::process::is_running(pid));

    CHECK(sched::signal_process(pid, abi::SIGNAL_KILL));
    CHECK(spinner.completion->wait() == -abi::SIGNAL_KILL);
    CHECK(!sched::process::is_running(pid) && !sched::signal_process(pid, abi::SIGNAL_KILL));
}
