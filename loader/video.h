// The firmware's framebuffer. Its mode can be changed only now: the kernel has no way back into the firmware's driver.
#pragma once

#include "abi/boot_protocol.h"
#include "loader/settings.h"

namespace loader {

// Sets the wanted mode if the firmware has it, else the panel's own, and appends "gop=" and "native=".
// The record's addresses are physical; its width is 0 when the machine has no linear framebuffer.
abi::boot::Framebuffer set_up_video(Resolution wanted, CommandLine& cmdline);

} // namespace loader
