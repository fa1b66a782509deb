// The packed local date and time of FAT32 and exFAT directory entries.
#pragma once

#include <algorithm>
#include <optional>

#include "base/calendar.h"

namespace fs::fat {

// The local time, or nothing when the clock cannot be read.
using Clock = std::optional<base::CivilTime> (*)();

struct Timestamp {
    uint16_t date;
    uint16_t time;

    // The form that exFAT stores.
    uint32_t joined() const { return uint32_t{date} << 16 | time; }
};

// Without a clock it is the start of 1980. The year stays within the field's range, 1980 to 2107.
constexpr Timestamp fat_time(const std::optional<base::CivilTime>& local) {
    constexpr int64_t FIRST_YEAR = 1980;
    constexpr int64_t MAX_YEARS = 127;

    const base::CivilTime now = local.value_or(base::CivilTime{FIRST_YEAR, 1, 1, 0, 0, 0});
    const int64_t years = std::clamp<int64_t>(now.year - FIRST_YEAR, 0, MAX_YEARS);
    return {.date = static_cast<uint16_t>(years << 9 | now.month << 5 | now.day),
            .time = static_cast<uint16_t>(now.hour << 11 | now.minute << 5 | now.second / 2)};
}

} // namespace fs::fat
