// The day this release was made, which is raised with every release. No clock of a machine that runs it can be right
// while it reads earlier: its battery has run down, or a time server lied. A time like that is never taken from the
// network, and whatever judges by the clock (certificates above all) must say that the clock is wrong instead.
#pragma once

#include <cstdint>

namespace base {

constexpr int64_t RELEASED_AT = 1'796'083'200; // 2026-12-01 00:00:00 UTC, in Unix seconds

constexpr bool clock_can_be_right(int64_t unix_seconds) {
    return unix_seconds >= RELEASED_AT;
}

} // namespace base
