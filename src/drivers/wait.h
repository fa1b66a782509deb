// Bounded waits for hardware. They sleep where a thread may, and spin before the scheduler runs or under a spin lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/function_ref.h"
#include "sched/wait.h"

namespace drivers {

// Polls until `done` holds or the time is up, and says whether it holds. Quick answers are caught without sleeping.
[[nodiscard]] bool wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done);

// What a device's interrupt hands to the thread that waits for that device: the status bits that the handler read
// (and acknowledged) and a wake-up. Until it is connected no interrupt comes, and waits poll as `wait_until` does.
class Signal {
public:
    void connect() { connected_ = true; }
    bool connected() const { return connected_; }

    // From the interrupt handler.
    void raise(uint32_t bits);
    // The bits raised since the last call.
    uint32_t take() { return bits_.exchange(0); }

    // Sleeps until an interrupt comes, then asks `done`, until it holds or the time is up; says whether it holds.
    // `done` is also asked now and then without an interrupt, so that one that is lost costs a little time only.
    // `answered`, which must be cheap to ask (memory that the device writes, not its registers), is watched for a
    // moment first, so that a quick answer costs no sleep.
    [[nodiscard]] bool wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done,
                                  base::FunctionRef<bool()> answered);

private:
    std::atomic<bool> connected_{false};
    std::atomic<uint32_t> bits_{0};
    std::atomic<uint64_t> raised_{0};
    sched::wait::WaitQueue queue_;
};

// Lets at least that much time pass.
void delay_us(uint64_t microseconds);

inline void delay_ms(uint64_t milliseconds) {
    delay_us(milliseconds * 1000);
}

} // namespace drivers
