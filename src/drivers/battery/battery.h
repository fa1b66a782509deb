// ACPI batteries and the AC adapter. Nothing is cached: every call runs the firmware's methods, which may take a while,
// so it is for threads that may sleep and not for a frame that is being drawn.
#pragma once

#include <optional>
#include <vector>

#include "aml/name_path.h"
#include "drivers/battery/record.h"
#include "kernel/initcall.h"

namespace drivers::battery {

Battery read_battery(aml::NodeIndex device);

// One record for each battery bay, in namespace order; an empty bay is not `present`.
std::vector<Battery> read_all();

// Whether any adapter has mains power; nothing when the machine has none.
std::optional<bool> ac_online();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::battery
