// How the stack tells the time and waits for its controllers. Host tests put a clock of their own behind it.
#pragma once

#include <algorithm>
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

// Until when a port whose device keeps failing its set-up, or a hub that stops answering, is left alone. The pause
// doubles each time, so that such a device does not take up the thread that serves all of them.
struct Pause {
    static constexpr uint64_t SHORTEST_MS = 250;
    static constexpr uint64_t LONGEST_MS = 16'000;

    uint64_t until_ms = 0;
    uint64_t length_ms = 0;

    bool due() const { return now_ms() >= until_ms; }

    void extend() {
        length_ms = std::clamp(length_ms * 2, SHORTEST_MS, LONGEST_MS);
        until_ms = now_ms() + length_ms;
    }
};

} // namespace drivers::usb
