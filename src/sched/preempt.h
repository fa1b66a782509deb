// What the interrupt dispatcher and the processors' start-up call in the scheduler.
#pragma once

#include "memory/stack.h"

namespace sched {

// The 1 kHz timer interrupt of the calling processor.
void tick();

// The last step of every interrupt, and the only place where a thread is preempted.
void leave_interrupt(bool returning_to_user);

// An application processor waits here for the scheduler, and then becomes its own idle thread on `stack`.
[[noreturn]] void join(memory::StackBounds stack);

} // namespace sched
