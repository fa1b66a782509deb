// What the agent tells the service about the device. A package is reported once, and again when its version changes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "user/src/repository.h"

namespace kovra_agent {

using Package = kovra::repository::Package;

// The report's JSON, with those of the packages that have not been reported yet.
std::string report(std::span<const Package> packages);

// If this fails, the next report only repeats them.
void remember_reported(std::span<const Package> packages);

} // namespace kovra_agent
