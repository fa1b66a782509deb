// The CMOS calendar clock, which is taken to run in UTC. One spin lock guards its two ports.
#pragma once

#include <optional>

#include "drivers/date_time.h"
#include "kernel/initcall.h"

namespace drivers::rtc {

extern std::atomic<int64_t> CORRECTION; // seconds to add to the chip's time
extern std::atomic<bool> SYNCHRONIZED;  // the correction comes from the network

// Nothing when the chip is missing or holds no valid date.
std::optional<DateTime> now();

// Makes `now` agree with the given time, leaving the chip as it is. Returns the correction; nothing for a time that no
// clock can be right to read (`base::clock_can_be_right`), which is never taken.
std::optional<int64_t> set_unix_time(int64_t seconds);

uint8_t read_cmos(uint8_t index);
void write_cmos(uint8_t index, uint8_t value);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::rtc
