// What is known about a crash. It owns nothing, because the heap may be what broke.
#pragma once

#include <span>
#include <string_view>

#include "base/format.h"

namespace kernel::crash {

constexpr std::string_view SYSTEM_VERSION = "0.2.0";

using Line = base::FixedText<640>;

struct Report {
    std::string_view title;
    std::span<const Line> details;
    std::string_view kind; // "panic", "exception" or "watchdog"
};

} // namespace kernel::crash
