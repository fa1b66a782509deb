// How the rest of the kernel tells the compositor that there is something to do.
#pragma once

#include <atomic>

#include "sched/wait.h"

namespace gui {

// The desktop runs, or is starting.
inline constinit std::atomic<bool> RUNNING{false};

// Another pass of the frame loop is wanted. It is set before the wake-up, so one that comes during a pass is not lost.
inline constinit std::atomic<bool> PENDING{false};
inline constinit sched::wait::WaitQueue WAKE;

// Safe in interrupt handlers.
inline void wake() {
    if (!RUNNING)
        return;

    PENDING = true;
    WAKE.wake_all();
}

} // namespace gui
