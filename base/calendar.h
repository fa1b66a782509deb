// Dates of the Gregorian calendar and Unix time.
#pragma once

#include <cstdint>

namespace base {

constexpr int64_t SECONDS_PER_DAY = 86'400;

struct CivilTime {
    int64_t year;
    int month; // 1 to 12
    int day;   // from 1
    int hour;
    int minute;
    int second;

    bool operator==(const CivilTime&) const = default;
};

// Both conversions count years from 1 March, which puts the leap day last, in eras of 400 years.
namespace detail {
constexpr int64_t DAYS_PER_ERA = 146'097;
constexpr int64_t UNIX_EPOCH_DAY = 719'468; // counted from 0000-03-01

constexpr int64_t floor_div(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0);
}
} // namespace detail

// Fields out of range give some number rather than a fault, so unchecked dates may be passed.
constexpr int64_t to_unix(const CivilTime& time) {
    const int64_t year = time.year - (time.month <= 2);
    const int64_t era = detail::floor_div(year, 400);
    const int64_t year_of_era = year - era * 400;
    const int64_t day_of_year =
        (153 * int64_t{time.month > 2 ? time.month - 3 : time.month + 9} + 2) / 5 + time.day - 1;
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const int64_t days = era * detail::DAYS_PER_ERA + day_of_era - detail::UNIX_EPOCH_DAY;
    return days * SECONDS_PER_DAY + time.hour * int64_t{3600} + time.minute * int64_t{60} + time.second;
}

constexpr CivilTime from_unix(int64_t seconds) {
    const int64_t unix_day = detail::floor_div(seconds, SECONDS_PER_DAY);
    const int of_day = static_cast<int>(seconds - unix_day * SECONDS_PER_DAY);
    const int64_t days = unix_day + detail::UNIX_EPOCH_DAY;
    const int64_t era = detail::floor_div(days, detail::DAYS_PER_ERA);
    const int day_of_era = static_cast<int>(days - era * detail::DAYS_PER_ERA);
    const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int from_march = (5 * day_of_year + 2) / 153;
    const int month = from_march < 10 ? from_march + 3 : from_march - 9;
    return {.year = era * 400 + year_of_era + (month <= 2),
            .month = month,
            .day = day_of_year - (153 * from_march + 2) / 5 + 1,
            .hour = of_day / 3600,
            .minute = of_day / 60 % 60,
            .second = of_day % 60};
}

// 0 is Sunday.
constexpr int weekday(int64_t unix_seconds) {
    constexpr int THURSDAY = 4; // 1 January 1970
    const int64_t day = detail::floor_div(unix_seconds, SECONDS_PER_DAY) + THURSDAY;
    return static_cast<int>(day - 7 * detail::floor_div(day, 7));
}

} // namespace base
