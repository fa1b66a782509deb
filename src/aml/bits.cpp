// Bit ranges move a byte at a time; one byte of the range lies in at most two bytes of the list.
#include "aml/bits.h"

#include <algorithm>

namespace aml::region {
namespace {

unsigned byte_or_zero(std::span<const uint8_t> bytes, uint64_t index) {
    return index < bytes.size() ? bytes[index] : 0;
}

// The bits of byte `index` of a range that belong to it: all but in the last byte.
unsigned used_bits(uint64_t bit_length, uint64_t index) {
    return (1u << std::min<uint64_t>(bit_length - index * 8, 8)) - 1;
}

} // namespace

Value extract_bits(std::span<const uint8_t> bytes, uint64_t bit_offset, uint64_t bit_length) {
    const uint64_t first = bit_offset / 8;
    Bytes result(bytes_for_bits(bit_length));
    for (size_t i = 0; i < result.size(); ++i) {
        const unsigned pair = byte_or_zero(bytes, first + i) | byte_or_zero(bytes, first + i + 1) << 8;
        result[i] = static_cast<uint8_t>(pair >> bit_offset % 8 & used_bits(bit_length, i));
    }

    if (bit_length <= 64)
        return Value::integer(value::from_little_endian(result));
    return Value::buffer(std::move(result));
}

void insert_bits(std::span<uint8_t> bytes, uint64_t bit_offset, uint64_t bit_length, std::span<const uint8_t> source) {
    const auto merge = [&](uint64_t index, uint8_t mask, uint8_t bits) {
        if (mask != 0)
            bytes[index] = (bytes[index] & ~mask) | (bits & mask);
    };

    const uint64_t first = bit_offset / 8;
    for (size_t i = 0; i < bytes_for_bits(bit_length); ++i) {
        const unsigned mask = used_bits(bit_length, i) << bit_offset % 8;
        const unsigned bits = byte_or_zero(source, i) << bit_offset % 8;
        merge(first + i, static_cast<uint8_t>(mask), static_cast<uint8_t>(bits));
        merge(first + i + 1, static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(bits >> 8));
    }
}

} // namespace aml::region
