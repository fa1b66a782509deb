// The processors' power profile and their temperature.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "drivers/cpupower/profile.h"
#include "kernel/initcall.h"

namespace drivers::cpupower {

// The profile last chosen, whether or not the hardware can follow it. Change it with `set_profile`.
extern std::atomic<Profile> PROFILE;

// Says whether the profile reached the hardware; otherwise the firmware keeps managing the frequency.
bool set_profile(Profile profile);

// Whether the processors choose their own speed, so that a profile has an effect.
bool has_hwp();

// In degrees Celsius; nothing without a sensor, as under a hypervisor.
std::optional<int32_t> temperature();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::cpupower
