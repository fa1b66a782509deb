// The backlight PWM of Intel's integrated graphics, where the firmware has left it running.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "drivers/backlight/pwm.h"

namespace drivers::backlight {

// `Layout::None` until `probe` has found a PWM.
extern std::atomic<Layout> KIND;

// Gives the name of what it found. It never switches a PWM on.
std::optional<std::string_view> probe();

// In percent; nothing without a PWM.
std::optional<uint32_t> get();
// False without a PWM.
bool set(uint32_t percent);

} // namespace drivers::backlight
