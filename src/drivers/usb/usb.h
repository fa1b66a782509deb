// The USB stack's start, and the thread "usbd" that looks after it from then on. docs/usb.md has the overview.
#pragma once

#include "kernel/initcall.h"

namespace drivers::usb {

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::usb
