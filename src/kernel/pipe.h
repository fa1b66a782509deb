// Where threads sleep in the poll call. Whatever can make a poll entry ready wakes this queue.
#pragma once

#include "sched/wait.h"

namespace kernel::pipe {

inline constinit sched::wait::WaitQueue POLL;

} // namespace kernel::pipe
