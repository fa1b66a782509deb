// Ranges of bits in a byte list, as field units and buffer fields see them. Bit n is bit n % 8 of byte n / 8.
#pragma once

#include "aml/value.h"

namespace aml::region {

constexpr size_t bytes_for_bits(uint64_t bits) {
    return (bits + 7) / 8;
}

// An Integer for up to 64 bits, otherwise a Buffer. Bits past the end of `bytes` read as 0.
Value extract_bits(std::span<const uint8_t> bytes, uint64_t bit_offset, uint64_t bit_length);

// Overwrites a range that lies inside `bytes` with the first bits of `source`, and with zeros once those run out.
void insert_bits(std::span<uint8_t> bytes, uint64_t bit_offset, uint64_t bit_length, std::span<const uint8_t> source);

} // namespace aml::region
