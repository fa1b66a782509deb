// The virtio GPU in 2D: the display draws straight into the memory behind a scanout, and the device is told what to
// fetch. The pointer is the device's own. `GPU` guards the device and is taken after the display's lock.
#pragma once

#include <optional>

#include "base/try.h"
#include "drivers/gpu/mode.h"
#include "drivers/pci.h"

namespace drivers::gpu::virtio_gpu {

std::optional<pci::Device> detect();

// Takes the screen over, in the wanted mode or else the one that the device prefers, and returns the mode.
base::Result<Mode> init(std::optional<Mode> wanted);

// On failure the screen stays as it was.
base::Result<> set_mode(Mode mode);

} // namespace drivers::gpu::virtio_gpu
