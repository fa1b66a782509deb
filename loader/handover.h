// The last stretch: answers the kernel's requests, leaves the firmware and jumps.
#pragma once

#include "loader/kernel_image.h"

namespace loader {

[[noreturn]] void hand_over(const KernelImage& kernel, const CommandLine& cmdline, abi::boot::Framebuffer screen);

} // namespace loader
