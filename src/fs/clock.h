// The time that the file systems stamp their entries with.
#pragma once

#include <optional>

#include "base/calendar.h"

namespace fs {

// Seconds since 1970 in UTC, for ext2; 0 when the clock cannot be read.
uint32_t unix_now();

// For FAT32 and exFAT, which store local time.
std::optional<base::CivilTime> local_now();

} // namespace fs
