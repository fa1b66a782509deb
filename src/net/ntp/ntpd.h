// Keeps the calendar clock right.
#pragma once

namespace net::ntp {

// The body of the thread "ntpd".
[[noreturn]] void ntpd();

} // namespace net::ntp
