// What tools/mp3_tables.py works out at build time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kovra::mp3 {

#include "mp3/tables.inc"

// 2 to the power of -quarters / 4, for fewer than 500 quarters.
constexpr float attenuation(uint32_t quarters) {
    constexpr uint32_t EXPONENT_BIAS = 127;
    constexpr uint32_t FRACTION_BITS = 23;
    return QUARTER_POWERS[quarters % 4] * std::bit_cast<float>((EXPONENT_BIAS - quarters / 4) << FRACTION_BITS);
}

} // namespace kovra::mp3
