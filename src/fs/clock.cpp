#include "fs/clock.h"

#include "drivers/rtc.h"

namespace fs {

uint32_t unix_now() {
    const auto now = drivers::rtc::now();
    return now ? now->to_unix() : 0;
}

std::optional<base::CivilTime> local_now() {
    return base::from_unix(TRY(drivers::rtc::now()).to_local().to_unix());
}

} // namespace fs
