// Time and chance, which the protocols get handed in so that they also run in tests.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace net {

using Random = uint32_t (*)();

// A secret for a keyed hash.
inline std::array<uint8_t, 32> random_key(Random random) {
    std::array<uint8_t, 32> key;
    for (size_t at = 0; at < key.size(); at += 4)
        base::store_le<uint32_t>(key, at, random());
    return key;
}

// Nanoseconds since boot. Every `now` in the stack is this in milliseconds.
using Clock = uint64_t (*)();

} // namespace net
