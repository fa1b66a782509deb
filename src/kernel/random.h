// The kernel's random generator, fit for keys and salts.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace kernel::random {

void fill(std::span<uint8_t> bytes);

template <typename T>
T next() {
    std::array<uint8_t, sizeof(T)> bytes;
    fill(bytes);
    return std::bit_cast<T>(bytes);
}

// Adds the moment of an interrupt to the pool. Takes no lock.
void note_interrupt();

} // namespace kernel::random
