// Time and chance, which the protocols get handed in so that they also run in tests.
#pragma once

#include <cstdint>

namespace net {

using Random = uint32_t (*)();

// Nanoseconds since boot. Every `now` in the stack is this in milliseconds.
using Clock = uint64_t (*)();

} // namespace net
