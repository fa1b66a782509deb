// The kernel log of pure cores that run on the host.
#pragma once

#include <string>

namespace support {

// What has been logged since the last call.
std::string take_log();

} // namespace support
