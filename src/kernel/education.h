// Education mode, in which one app has the whole screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace kernel::education {

// The mode is on while this file exists.
constexpr std::string_view MARKER = "/etc/kovra/education";

// The process of the Education app, which alone may use kiosk mode; 0 when it does not run.
inline constinit std::atomic<uint64_t> APP_PID{0};

} // namespace kernel::education
