// From the loader's jump to a running system.
#include <span>

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "boot/boot.h"
#include "drivers/console.h"
#include "drivers/serial.h"
#include "gfx/splash.h"
#include "gui/compositor.h"
#include "kernel/initcall.h"
#include "kernel/recovery.h"
#include "kernel/rescue/rescue.h"
#include "kernel/services.h"
#include "kernel/shell/shell.h"
#include "kernel/update.h"
#include "kernel/watchdog.h"
#include "log/boot_log_file.h"
#include "log/log.h"
#include "memory/pmm.h"
#include "sched/sched.h"

namespace kernel {

using Constructor = void (*)();
extern "C" const Constructor constructors_start[], constructors_end[];

namespace {

using namespace arch::x86_64;

// There is no heap yet, so the constructor of a global must not allocate.
void construct_globals() {
    for (const Constructor construct : std::span{constructors_start, constructors_end})
        construct();
}

void print_summary() {
    using memory::pmm::FRAMES_PER_MIB;
    const auto [total_frames, free_frames] = memory::pmm::usage();
    log::announce("{} CPU(s), {} of {} MiB free, booted in {} ms\n", sched::online_cpus().value_or(1),
                  free_frames / FRAMES_PER_MIB, total_frames / FRAMES_PER_MIB, pit::uptime_ms());
}

} // namespace

// `_start` in entry.S calls this on the boot stack.
extern "C" [[noreturn]] void kernel_start() {
    tsc::TSC_BASE = tsc::read();
    percpu::install(0);
    drivers::serial::init();
    if (!boot::accept_handover()) {
        log::serial("boot halted: the boot loader's hand-over is unusable\n");
        cpu::halt_forever();
    }
    construct_globals();

    drivers::console::init();
    if (!boot::has_flag("console"))
        gfx::splash::begin();

    log::announce("Kovra OS 0.1.0\n");
    log::serial("boot: command line: {}\n", boot::cmdline());
    if (const size_t refused = boot::refused_cmdline_bytes(); refused != 0)
        log::announce("boot: command line of {} bytes ignored: longer than {} bytes or not UTF-8\n", refused,
                      boot::MAX_CMDLINE_BYTES);
    initcall::run_all();
    print_summary();
    log::keep_boot_log();

    watchdog::start();
    const bool recovering = recovery::detect();
    if (!recovering) {
        update::apply_pending();
        services::start();
    }

    gfx::splash::finish();
    if (recovering || boot::has_flag("console") || !gui::start())
        drivers::console::set_hidden(false);

    rescue::report_unfinished_restore();
    shell::run();
}

} // namespace kernel
