// Bounded waits for hardware. They sleep where a thread may, and spin before the scheduler runs or under a spin lock.
#pragma once

#include <cstdint>

#include "base/function_ref.h"

namespace drivers {

// Polls until `done` holds or the time is up, and says whether it holds. Quick answers are caught without sleeping.
[[nodiscard]] bool wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done);

// Lets at least that much time pass.
void delay_us(uint64_t microseconds);

inline void delay_ms(uint64_t milliseconds) {
    delay_us(milliseconds * 1000);
}

} // namespace drivers
