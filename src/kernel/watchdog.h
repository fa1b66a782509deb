// The watchdog, which reports a machine that has stopped making progress.
#pragma once

#include <atomic>
#include <cstdint>

#include "arch/x86_64/frame.h"

namespace kernel::watchdog {

// The uptime in nanoseconds at the desktop loop's latest pass; 0 while there is no such loop.
extern std::atomic<uint64_t> GUI_BEAT;

// It takes a second processor, and under an emulator the boot flag "watchdog". "nowatchdog" keeps it off.
void start();

// Every NMI comes here first. Says whether it was the watchdog's.
bool nmi(const arch::x86_64::Frame& frame);

} // namespace kernel::watchdog
