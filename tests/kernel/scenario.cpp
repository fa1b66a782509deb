// The test kernel's one addition to the boot: a last initcall that starts the thread of the scenarios.
#include "tests/kernel/scenario.h"

#include <atomic>

#include "base/bytes.h"
#include "base/text.h"
#include "boot/boot.h"
#include "gui/wake.h"
#include "kernel/initcall.h"
#include "kernel/shell/input.h"
#include "log/log.h"
#include "memory/heap.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "sched/wait.h"

namespace scenario {
namespace {

constinit const Scenario* FIRST = nullptr;
constinit std::atomic<bool> FAILED{false};

struct Holdings {
    uint64_t frames; // apart from those that the heap has mapped
    uint64_t heap_bytes;

    static Holdings now() {
        constexpr uint64_t BYTES_PER_PAGE_TABLE = 512 * memory::PAGE_SIZE;

        const auto [total_frames, free_frames] = memory::pmm::usage();
        const uint64_t heap_size = memory::heap::backed_bytes();
        const uint64_t heap_tables = (memory::heap::mapped_bytes() + BYTES_PER_PAGE_TABLE - 1) / BYTES_PER_PAGE_TABLE;
        return {total_frames - free_frames - heap_size / memory::PAGE_SIZE - heap_tables, memory::heap::used_bytes()};
    }
};

void run_command_line() {
    for (const std::string_view word : base::words(boot::cmdline())) {
        const auto request = base::strip_prefix(word, "scenario=");
        if (!request)
            continue;

        const auto fields = base::split(*request, ":");
        if (const Scenario* scenario = Scenario::find(fields[0]))
            scenario->run(std::span{fields}.subspan(1));
        else
            log::serial("scenario {}: FAIL, there is none of that name\n", fields[0]);
    }
    log::serial("scenarios done\n");
}

// The boot is over, and has left the screen alone, once the desktop runs or the shell waits for a key.
bool is_boot_over() {
    return gui::RUNNING || kernel::shell::has_waited_for_keys();
}

void run_after_boot() {
    while (!is_boot_over())
        sched::sleep_ms(10);

    log::serial("\nscenarios begin\n");
    run_command_line();
}

[[noreturn]] void run_instead_of_the_rest() {
    run_command_line();
    for (;;)
        sched::park();
}

kernel::initcall::Result start(kernel::initcall::Detail&) {
    if (boot::has_flag("no-shell"))
        run_instead_of_the_rest();

    TRY_OR(sched::spawn_detached("scenarios", run_after_boot), "no thread");
    return {};
}

[[gnu::used, gnu::section(".initcalls.last")]]
constexpr kernel::initcall::Record START{kernel::initcall::Level::Late, "Test scenarios", start};

} // namespace

Scenario::Scenario(std::string_view name, void (*body)(Arguments))
    : name_(name), body_(body), next_(std::exchange(FIRST, this)) {}

const Scenario* Scenario::find(std::string_view name) {
    const Scenario* scenario = FIRST;
    while (scenario && scenario->name_ != name)
        scenario = scenario->next_;
    return scenario;
}

void Scenario::run(Arguments arguments) const {
    FAILED = false;
    body_(arguments);
    log::serial("scenario {}: {}\n", name_, FAILED ? "FAIL" : "PASS");
}

bool check(bool holds, std::string_view expression, std::source_location where) {
    if (!holds) {
        FAILED = true;
        log::serial("{}:{}: expected {}\n", where.file_name(), where.line(), expression);
    }
    return holds;
}

void in_parallel(size_t count, const std::function<void(size_t)>& body) {
    std::vector<sched::ThreadHandle> threads;
    for (size_t index = 0; index < count; ++index) {
        const auto thread = sched::create_thread("worker", memory::paging::KERNEL_ROOT, [&, index] { body(index); });
        if (CHECK(thread))
            threads.push_back(*thread);
    }

    for (const auto& thread : threads)
        thread.completion->wait();
}

void check_no_leak(const std::function<void()>& work, std::source_location where) {
    // The rest of the system allocates too, now and then. A leak shows in every round; such noise does not.
    constexpr int ROUNDS = 4;
    constexpr uint64_t SETTLING_MS = 50;

    work();
    for (int round = 0; round < ROUNDS; ++round) {
        sched::sleep_ms(SETTLING_MS);
        const Holdings before = Holdings::now();
        work();
        sched::sleep_ms(SETTLING_MS);
        const Holdings after = Holdings::now();

        if (after.frames == before.frames && after.heap_bytes == before.heap_bytes)
            return;
        log::serial("held {} frames and {} heap bytes, now {} and {}\n", before.frames, before.heap_bytes, after.frames,
                    after.heap_bytes);
    }
    check(false, "no leak", where);
}

} // namespace scenario
