// Powering off and restarting, the power button, the lid and the brightness of the display.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "aml/name_path.h"
#include "kernel/initcall.h"

namespace drivers::power {

// The numbers are those of the desktop's preferences; any other number means "nothing".
enum class LidAction : uint8_t { BacklightOff = 0, Nothing = 1, ShutDown = 2 };
enum class ButtonAction : uint8_t { ShutDown = 0, Nothing = 1 };

extern std::atomic<LidAction> LID_ACTION;
extern std::atomic<ButtonAction> POWER_BUTTON_ACTION;

// In percent, as last set.
extern std::atomic<uint32_t> BRIGHTNESS;

// Both shut the NVMe disks down first, then try every way that a PC has, ACPI's before the others.
[[noreturn]] void shutdown();
[[noreturn]] void reboot();

// For the crash screen: restarts without allocating, sleeping or waiting long for a lock.
[[noreturn]] void reboot_after_crash();

// The calls below may run AML: they are for threads that may sleep, and not for a frame that is being drawn.

// Nothing when the machine has no lid.
std::optional<bool> lid_open();

// A display output whose brightness the firmware sets.
struct AcpiBacklight {
    aml::NodeIndex output;
    std::vector<uint64_t> levels; // ascending, never empty
};

std::optional<AcpiBacklight> backlight();

// Whether there is a backlight of either kind, PWM or ACPI.
bool has_backlight();

// Takes 0 to 100; more counts as 100. False when there is no backlight or it refused.
bool set_brightness(uint32_t percent);

// Arms the power button, starts the thread "acpid" and finds the backlight.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::power
