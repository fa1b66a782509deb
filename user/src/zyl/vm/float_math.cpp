// The elementary functions of script floats (float_math.h).
#include "user/src/zyl/vm/float_math.h"

#include <bit>
#include <limits>

namespace kovra::zyl::vm::fmath {
namespace {

constexpr int FRACTION_BITS = 52;
constexpr uint64_t HIDDEN_BIT = uint64_t{1} << FRACTION_BITS;
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// 2^exponent for any exponent whose power is a double, normal or not.
double power_of_two(int exponent) {
    if (exponent < -1022)
        return std::bit_cast<double>(uint64_t{1} << (exponent + 1074));
    return std::bit_cast<double>(static_cast<uint64_t>(exponent + 1023) << FRACTION_BITS);
}

// A finite, non-zero magnitude as mantissa × 2^exponent, with the mantissa's top bit at HIDDEN_BIT.
struct Split {
    uint64_t mantissa;
    int exponent;
};

Split split(double magnitude) {
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> FRACTION_BITS);
    Split parts{bits % HIDDEN_BIT | (biased == 0 ? 0 : HIDDEN_BIT), (biased == 0 ? 1 : biased) - 1075};
    while (parts.mantissa < HIDDEN_BIT) {
        parts.mantissa <<= 1;
        --parts.exponent;
    }
    return parts;
}

} // namespace

double remainder(double x, double y) {
    if (__builtin_isnan(x) || __builtin_isnan(y) || __builtin_isinf(x) || y == 0)
        return NAN_;
    if (__builtin_isinf(y) || __builtin_fabs(x) < __builtin_fabs(y))
        return x;

    // Long division, a bit at a time: what is left stays below twice the divisor.
    auto [left, exponent] = split(__builtin_fabs(x));
    const auto [divisor, divisor_exponent] = split(__builtin_fabs(y));
    for (; exponent > divisor_exponent; --exponent) {
        if (left >= divisor)
            left -= divisor;
        left <<= 1;
    }
    if (left >= divisor)
        left -= divisor;

    // Below the divisor and a multiple of its last place, so exact; 2^exponent may lie below the normal range.
    const double magnitude = static_cast<double>(left) * power_of_two(exponent + 64) * power_of_two(-64);
    return __builtin_copysign(magnitude, x);
}

} // namespace kovra::zyl::vm::fmath
