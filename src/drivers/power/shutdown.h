// What the start of power management needs to know about powering off.
#pragma once

#include <optional>

#include "drivers/acpi_tables.h"

namespace drivers::power {

// The sleep type of S5, the soft-off state: from AML, or else from the scan of the DSDT's bytes.
std::optional<acpi::SleepType> soft_off_sleep_type();

} // namespace drivers::power
