// Saves a laptop's battery by powering down the NVIDIA GPUs that the system has no use for.
#pragma once

#include "kernel/initcall.h"

namespace drivers::dgpu {

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::dgpu
