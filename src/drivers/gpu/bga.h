// Mode setting on the Bochs/QEMU VGA adapter and its VirtualBox twin. The display's lock guards the mode registers.
#pragma once

#include <optional>

#include "base/try.h"
#include "drivers/gpu/mode.h"
#include "drivers/pci.h"

namespace drivers::gpu::bga {

std::optional<pci::Device> detect();

// On failure the screen stays as it was.
base::Result<> set_mode(const pci::Device& device, Mode mode);

} // namespace drivers::gpu::bga
