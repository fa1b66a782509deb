// The kernel's part in a system update: letting the updater install it before anything else runs.
#pragma once

namespace kernel::update {

// Waits for the updater when an update is staged. Does not return if that replaced the kernel.
void apply_pending();

} // namespace kernel::update
