#include "drivers/date_time.h"

#include "base/calendar.h"
#include "base/format.h"

namespace drivers::rtc {

constexpr int64_t TURKEY = 180;

constinit std::atomic<int64_t> LOCAL_OFFSET_MINUTES{TURKEY};

std::string local_zone() {
    const int64_t offset = LOCAL_OFFSET_MINUTES;
    if (offset == 0)
        return "UTC";
    if (offset == TURKEY)
        return "TRT";
    const int64_t minutes = offset < 0 ? -offset : offset;
    return base::format("UTC{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

DateTime DateTime::from_unix(int64_t seconds) {
    const base::CivilTime time = base::from_unix(seconds);
    return {static_cast<uint16_t>(time.year), static_cast<uint8_t>(time.month),  static_cast<uint8_t>(time.day),
            static_cast<uint8_t>(time.hour),  static_cast<uint8_t>(time.minute), static_cast<uint8_t>(time.second)};
}

int64_t DateTime::to_unix() const {
    return base::to_unix({year, month, day, hour, minute, second});
}

int DateTime::weekday() const {
    return base::weekday(to_unix());
}

std::string DateTime::to_string() const {
    return base::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", year, month, day, hour, minute, second);
}

} // namespace drivers::rtc
