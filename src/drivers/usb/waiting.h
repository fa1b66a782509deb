// How the stack tells the time and waits for its controllers. Host tests put a clock of their own behind it.
#pragma once

#include <cstdint>

#include "base/function_ref.h"

namespace drivers::usb {

uint64_t now_ms();

// Most transfers end within a short spin. After it the waiter naps, and an interrupt cuts the nap short.
struct Patience {
    uint64_t spin_us;
    uint64_t nap_ms;
};

constexpr Patience INTERRUPT_DRIVEN{.spin_us = 300, .nap_ms = 2};
constexpr Patience POLLED{.spin_us = 200, .nap_ms = 1};

// Tests `done` until it holds or the time is up, and says whether it holds.
bool await(Patience patience, uint64_t timeout_ms, base::FunctionRef<bool()> done);

// Has every napping waiter test again. Safe in interrupt handlers.
void announce_completions();

} // namespace drivers::usb
