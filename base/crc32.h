// The CRC-32 of Ethernet and GPT.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace base {

namespace detail {

// What each value of the low byte adds to the remainder as it is shifted out.
inline constexpr auto CRC32_STEPS = [] {
    constexpr uint32_t POLYNOMIAL = 0xEDB88320;
    std::array<uint32_t, 256> steps{};
    for (uint32_t byte = 0; uint32_t& step : steps) {
        step = byte++;
        for (int bit = 0; bit < 8; ++bit)
            step = step >> 1 ^ (step & 1 ? POLYNOMIAL : 0);
    }
    return steps;
}();

} // namespace detail

constexpr uint32_t crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes)
        crc = crc >> 8 ^ detail::CRC32_STEPS[(crc ^ byte) & 0xFF];
    return ~crc;
}

} // namespace base
