// Waiting for the vertical blank on the firmware's framebuffer, where no driver owns the display engine. `init` runs
// once at boot and only the compositor calls `wait`.
#pragma once

#include <atomic>
#include <cstdint>

namespace drivers::gpu::vsync {

enum Source : uint64_t { NONE, INTEL_SCAN_LINE, VGA_RETRACE };

extern std::atomic<uint64_t> SOURCE;    // a `Source`; back to NONE for good when the signal stops
extern std::atomic<uint32_t> PERIOD_US; // 0 while unknown
extern std::atomic<bool> ENABLED;       // the user's preference

// Looks for a signal that tells the blank and measures the frame period by it.
void init(uint32_t display_height, bool emulated);

// Spins until the display is anywhere in its blank, for at most one and a half frames.
void wait();

} // namespace drivers::gpu::vsync
