// The log, the screen and the restart need no heap and wait for no lock. Only the report file needs the rest of the
// kernel; that is left to a thread, which is given five seconds.
#include "kernel/crash/crash.h"

#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "drivers/console.h"
#include "drivers/power/power.h"
#include "drivers/ps2.h"
#include "gfx/display.h"
#include "kernel/crash/save.h"
#include "kernel/crash/screen.h"
#include "log/log.h"
#include "log/side_doors.h"
#include "memory/heap.h"
#include "memory/pmm.h"
#include "sched/sched.h"

namespace kernel::crash {

constinit std::atomic<bool> SHOWN{false};

namespace {

using namespace arch::x86_64;

constexpr uint64_t LOCK_WAIT_NS = 500 * tsc::NS_PER_MS;
constexpr uint64_t SAVE_WAIT_NS = 5'000 * tsc::NS_PER_MS;
constexpr uint64_t SAVE_POLL_US = 500;
constexpr uint8_t R_KEY_DOWN = 0x13;

// The screen is composed here, as many rows at a time as fit.
constinit std::array<uint32_t, 32 * 1024> BAND{};
constinit std::array<char, 16 * 1024> LOG_TAIL{};

constinit SavedReport SAVED;

void write_to_log(const Report& report) {
    log::break_stuck_lock();
    for (const Line& line : report.details)
        log::serial("crash: {}\n", line.view());
    log::serial("crash: {} ({})\n", report.title, report.kind);
}

// The other processors run on, so both the desktop and the console are told to keep off the screen.
void draw(const Report& report, std::string_view saved_path) {
    gfx::display::ABANDONED = true;
    drivers::console::emergency_takeover();

    auto console = drivers::console::CONSOLE.lock();
    console->hidden = true;
    const auto framebuffer = console->framebuffer;
    const auto show_framebuffer = console->show_framebuffer;
    console.unlock();

    if (!framebuffer || framebuffer->width == 0 || framebuffer->width > BAND.size())
        return;

    const int32_t width = framebuffer->width;
    const int32_t height = framebuffer->height;
    const Screen screen{report, saved_path, log::boot_log_tail(LOG_TAIL), pit::uptime_ms() / 1000, height};

    const int32_t band_height = BAND.size() / width;
    for (int32_t top = 0; top < height; top += band_height) {
        const auto band = gfx::canvas::Canvas::over(std::span{BAND}.first(width * band_height), width, band_height);
        screen.paint(band, top);
        for (int32_t row = 0; row < band_height; ++row)
            framebuffer->write_row(0, top + row, band.span(row, 0, width));
    }

    if (show_framebuffer)
        show_framebuffer();
}

bool can_start_thread() {
    return sched::RUNNING && heap_is_usable() && sched::try_cpu_stats_for(LOCK_WAIT_NS);
}

// A thread that was healthy, as the watchdog's is, lends its processor meanwhile: it may be the only one left.
bool save_in_time(const Report& report, bool may_be_preempted) {
    if (!can_start_thread() || !sched::spawn_detached("crash-save", [&report] { save(report, SAVED); }))
        return false;

    if (may_be_preempted)
        interrupts::enable();

    // Processor 0 wakes the sleepers, and may be the one that has stopped.
    const bool saved = tsc::spin_until(SAVE_WAIT_NS, [] {
        sched::wake_sleepers();
        tsc::busy_wait_us(SAVE_POLL_US);
        return SAVED.done.load();
    });

    interrupts::disable();
    return saved;
}

} // namespace

bool heap_is_usable() {
    if (!memory::heap::ALLOCATOR.try_lock_for(LOCK_WAIT_NS))
        return false;
    return memory::pmm::ALLOCATOR.try_lock_for(LOCK_WAIT_NS).has_value();
}

void raise(const Report& report) {
    const bool may_be_preempted = interrupts::enabled();
    interrupts::disable();
    if (SHOWN.exchange(true))
        wait_for_reboot();

    write_to_log(report);
    draw(report, "");

    const bool saved = save_in_time(report, may_be_preempted);
    draw(report, saved ? SAVED.path.view() : "");
    log::serial("crash: report {}; R restarts\n", saved ? "saved" : "not saved");
    wait_for_reboot();
}

void wait_for_reboot() {
    interrupts::disable();
    while (drivers::ps2::poll_keyboard_unlocked() != R_KEY_DOWN)
        cpu::pause();
    drivers::power::reboot_after_crash();
}

} // namespace kernel::crash
