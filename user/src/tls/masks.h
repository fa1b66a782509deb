// Choices made with masks, so that which way they go shows neither in the time taken nor in the memory touched.
#pragma once

#include <cstdint>

namespace kovra::tls {

// The empty assembly hides where the value came from, so that the optimiser cannot turn a choice made with it back
// into a branch.
inline uint64_t hidden(uint64_t value) {
    asm("" : "+r"(value));
    return value;
}

// All ones for true, no bits for false.
inline uint64_t mask_of(bool condition) {
    return hidden(-uint64_t{condition});
}

} // namespace kovra::tls
