// What happens when the processor raises an exception, or the kernel panics.
#pragma once

#include "arch/x86_64/frame.h"

namespace kernel::fault {

// Vectors 0 to 31. A program that faults is ended; a fault in the kernel is reported and does not return.
void handle(const arch::x86_64::Frame& frame);

} // namespace kernel::fault
