// The small commands: the console, memory, the clocks and the keyboard.
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/pit.h"
#include "base/math.h"
#include "drivers/console.h"
#include "drivers/keyboard.h"
#include "drivers/rtc.h"
#include "fs/block_cache.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "log/log.h"
#include "memory/heap.h"
#include "memory/pmm.h"

namespace kernel::shell {

using namespace arch::x86_64;

void cmd_clear(std::string_view) {
    drivers::console::clear();
}

void cmd_echo(std::string_view text) {
    log::print("{}\n", text);
}

void cmd_mem(std::string_view) {
    using memory::pmm::FRAMES_PER_MIB;

    const auto [total, free] = memory::pmm::usage();
    log::print("physical: {} MiB total, {} MiB used, {} MiB free\n", total / FRAMES_PER_MIB,
               (total - free) / FRAMES_PER_MIB, free / FRAMES_PER_MIB);
    log::print("heap:     {} KiB mapped\n", memory::heap::mapped_bytes() / base::KIB);
    // What the volumes' caches keep; what lies beyond their own few blocks goes back when memory runs short.
    log::print("cache:    {} KiB of volume metadata\n", fs::SHARED_CACHE.total_bytes / base::KIB);
}

void cmd_uptime(std::string_view) {
    const uint64_t milliseconds = pit::uptime_ms();
    const uint64_t seconds = milliseconds / 1000;
    log::print("up {}h {}m {}s ({} ms)\n", seconds / 3600, seconds / 60 % 60, seconds % 60, milliseconds);
}

void cmd_date(std::string_view) {
    if (const auto now = drivers::rtc::now())
        log::print("{} (unix {})\n", *now, now->to_unix());
    else
        log::print("RTC unreadable\n");
}

void cmd_layout(std::string_view name) {
    const bool us = name == "us" || name == "en";
    if (us || name == "tr" || name == "trq")
        drivers::keyboard::set_layout(us);
    else if (!name.empty())
        return print_usage("keymap");

    log::print("layout: {}\n", drivers::keyboard::is_us_layout() ? "us" : "tr");
}

// The boot thread is tied to processor 0, whose ticks the watchdog counts.
void cmd_debug_hang(std::string_view) {
    if (!caller_is_root())
        return log::print("debug-hang: root only\n");

    interrupts::disable();
    for (;;)
        cpu::pause();
}

} // namespace kernel::shell
