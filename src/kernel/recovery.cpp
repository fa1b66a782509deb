// The choice between a normal boot and recovery mode.
#include "kernel/recovery.h"

#include "arch/x86_64/tsc.h"
#include "boot/boot.h"
#include "drivers/audio/audio.h"
#include "drivers/keyboard.h"
#include "gfx/splash.h"
#include "log/log.h"
#include "sched/sched.h"

namespace kernel::recovery {

constinit std::atomic<bool> ACTIVE{false};

namespace {

using drivers::keyboard::B_PRESSED;

constexpr uint64_t WINDOW_MS = 900;
constexpr uint64_t POLL_MS = 10;

// The keyboard driver remembers a B from any moment of the boot.
bool asked_by_key() {
    if (B_PRESSED)
        return true;

    gfx::splash::set_step("Kurtarma kipi için B tuşuna basın");
    const uint64_t deadline = sched::deadline_after_ms(WINDOW_MS);
    while (!B_PRESSED && arch::x86_64::tsc::now_ns() < deadline)
        sched::sleep_ms(POLL_MS);
    return B_PRESSED;
}

} // namespace

bool detect() {
    const bool asked_by_flag = boot::has_flag("recovery");
    ACTIVE = asked_by_flag || asked_by_key();
    drivers::keyboard::STATE.lock()->events.clear();
    if (!ACTIVE)
        return false;

    gfx::splash::set_step("Kurtarma kipi açılıyor");
    log::serial("recovery: entering recovery mode ({})\n", asked_by_flag ? "cmdline" : "B key");

    drivers::audio::beep(880, 120);
    sched::sleep_ms(60);
    drivers::audio::beep(660, 180);
    return true;
}

} // namespace kernel::recovery
