// The CRC-32 of Ethernet and GPT.
#pragma once

#include <cstdint>
#include <span>

namespace base {

constexpr uint32_t crc32(std::span<const uint8_t> bytes) {
    constexpr uint32_t POLYNOMIAL = 0xEDB88320;
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? POLYNOMIAL : 0);
    }
    return ~crc;
}

} // namespace base
