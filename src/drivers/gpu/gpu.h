// Which display adapter drives the screen, and which modes it can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/try.h"
#include "drivers/gpu/mode.h"
#include "kernel/initcall.h"
#include "sync/spin_lock.h"

namespace drivers::gpu {

enum class Adapter : uint8_t {
    Firmware,  // the boot loader's framebuffer; its mode changes only from boot to boot
    Bga,       // the Bochs/QEMU VGA adapter
    VirtioGpu, // with a hardware cursor
};

std::string_view to_string(Adapter adapter);

extern sync::SpinLock<Adapter> ADAPTER; // set once, by `init`

// The "error" of a mode that was saved for the firmware to set at the next boot.
constexpr std::string_view APPLIES_AFTER_RESTART = "applies after restart";

// One line on the adapter and the screen size.
std::string describe();

// What to offer the user.
std::vector<Mode> modes();

// What the boot loader says that the firmware can do, and which mode the panel has.
std::vector<Mode> firmware_modes();
std::optional<Mode> native_mode();

// Whether the size is within what any adapter is asked to show.
bool is_supported(Mode mode);

// For the shell: refuses to pull the screen from under the desktop.
base::Result<> set_mode(uint32_t width, uint32_t height);

// For the compositor, which redraws everything afterwards and puts the console back into window mode.
base::Result<> set_mode_live(uint32_t width, uint32_t height);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::gpu
