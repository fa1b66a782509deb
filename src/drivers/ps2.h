// The 8042 controller behind the PS/2 keyboard and mouse. Both devices answer through its one output byte, so one spin
// lock guards it and either interrupt serves both.
#pragma once

#include <cstdint>
#include <optional>

#include "base/try.h"

namespace drivers::ps2 {

enum class Port { Keyboard, Mouse };

// Switches both ports on, with translation to scan-code set 1. False when the machine has no controller.
bool start_controller();

// Dialogue with a device, for as long as nobody listens to it.

// False unless the device acknowledges the byte.
bool send(Port port, uint8_t byte);
std::optional<uint8_t> receive(Port port);

// From now on the device's bytes go to the listener, in interrupt context.
base::Result<> listen(Port port, void (*listener)(uint8_t byte));

// For the crash screen, which runs without interrupts and trusts no lock: the keyboard's next byte, if there is one.
std::optional<uint8_t> poll_keyboard_unlocked();

} // namespace drivers::ps2
