// A calendar date and time, and the local time zone.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace drivers::rtc {

extern std::atomic<int64_t> LOCAL_OFFSET_MINUTES;

// "UTC", "TRT" or, for example, "UTC-03:30".
std::string local_zone();

struct DateTime {
    uint16_t year;
    uint8_t month; // 1 to 12
    uint8_t day;   // from 1
    uint8_t hour;
    uint8_t minute;
    uint8_t second;

    static DateTime from_unix(int64_t seconds);
    int64_t to_unix() const;

    // The same instant, given in UTC, as the clocks of the local zone show it.
    DateTime to_local() const { return from_unix(to_unix() + 60 * LOCAL_OFFSET_MINUTES); }

    // 0 is Sunday.
    int weekday() const;

    // "2026-01-14 09:30:05 UTC"
    std::string to_string() const;

    bool operator==(const DateTime&) const = default;
};

} // namespace drivers::rtc
