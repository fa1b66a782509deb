// The watchdog, which reports a machine that has stopped making progress.
#pragma once

#include <atomic>
#include <cstdint>

namespace kernel::watchdog {

// When the compositor last began a pass, in nanoseconds since boot; 0 while no desktop runs.
inline constinit std::atomic<uint64_t> GUI_BEAT{0};

} // namespace kernel::watchdog
