// Each function reduces its argument to a small range and sums a series there.
#include "user/src/web/fmath.h"

#include <bit>
#include <limits>

namespace kovra::web::fmath {
namespace {

constexpr double HALF_PI = PI / 2;
constexpr double TWO_PI = PI * 2;
constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

constexpr int FRACTION_BITS = 52;
constexpr int MAX_EXPONENT = 1023; // also the bias
constexpr int MIN_EXPONENT = -1022;

// x + sign·x³/3 + x⁵/5 + sign·x⁷/7 …, which is atanh for a sign of 1 and atan for -1.
double odd_power_series(double x, int sign, int terms) {
    double power = x;
    double sum = 0.0 + x;
    for (int term = 1; term < terms; ++term) {
        power *= x * x;
        sum += power / ((term % 2 == 1 ? sign : 1) * (2 * term + 1));
    }
    return sum;
}

double whole_power(double x, uint32_t exponent) {
    double product = 1.0;
    for (; exponent != 0; exponent /= 2) {
        if (exponent % 2 == 1)
            product *= x;
        x *= x;
    }
    return product;
}

} // namespace

double floor(double x) {
    return x < trunc(x) ? trunc(x) - 1 : trunc(x);
}

double ceil(double x) {
    return -floor(-x);
}

double round(double x) {
    return x >= 0 ? floor(x + 0.5) : -floor(0.5 - x);
}

double pow2(int32_t exponent) {
    if (exponent > MAX_EXPONENT)
        return INFINITE;
    if (exponent < 2 * MIN_EXPONENT)
        return 0.0;
    if (exponent < MIN_EXPONENT)
        return pow2(exponent - MIN_EXPONENT) * pow2(MIN_EXPONENT);
    return std::bit_cast<double>(static_cast<uint64_t>(exponent + MAX_EXPONENT) << FRACTION_BITS);
}

double exp(double x) {
    constexpr double OVERFLOWS = 709;
    constexpr double VANISHES = -745;
    constexpr int MAX_TERMS = 29;
    constexpr double TOLERANCE = 1e-17;
    if (!(x >= VANISHES && x <= OVERFLOWS))
        return x > 0 ? INFINITE : x < 0 ? 0.0 : NOT_A_NUMBER;

    const double doublings = floor(x / LN2 + 0.5);
    const double rest = x - doublings * LN2;
    double term = 1.0;
    double sum = 1.0;
    for (int order = 1; order <= MAX_TERMS; ++order) {
        term *= rest / order;
        sum += term;
        if (__builtin_fabs(sum) * TOLERANCE > __builtin_fabs(term))
            break;
    }
    return sum * pow2(static_cast<int32_t>(doublings));
}

double ln(double x) {
    constexpr int SUBNORMAL_SHIFT = 54;
    constexpr int TERMS = 30;
    if (!(x > 0))
        return x == 0 ? -INFINITE : NOT_A_NUMBER;
    if (x == INFINITE)
        return x;
    if (x < std::numeric_limits<double>::min())
        return ln(x * pow2(SUBNORMAL_SHIFT)) - SUBNORMAL_SHIFT * LN2;

    int exponent = static_cast<int>(std::bit_cast<uint64_t>(x) >> FRACTION_BITS) - MAX_EXPONENT;
    double mantissa = x / pow2(exponent);
    if (mantissa > std::numbers::sqrt2) {
        mantissa *= 0.5;
        ++exponent;
    }
    return exponent * LN2 + 2 * odd_power_series((mantissa - 1) / (mantissa + 1), 1, TERMS);
}

double pow(double x, double exponent) {
    constexpr double WHOLE_LIMIT = 1024;
    if (exponent == 0)
        return 1.0;
    if (__builtin_isnan(x) || __builtin_isnan(exponent))
        return NOT_A_NUMBER;

    if (__builtin_fabs(exponent) < WHOLE_LIMIT && exponent == trunc(exponent)) {
        const double product = whole_power(x, static_cast<uint32_t>(__builtin_fabs(exponent)));
        return exponent < 0 ? 1 / product : product;
    }
    if (x == 0)
        return exponent > 0 ? 0.0 : INFINITE;
    return exp(exponent * ln(x));
}

double sin(double x) {
    constexpr int TERMS = 14;
    if (!__builtin_isfinite(x))
        return NOT_A_NUMBER;

    double angle = x - floor(x / TWO_PI + 0.5) * TWO_PI;
    if (angle > HALF_PI)
        angle = PI - angle;
    else if (angle < -HALF_PI)
        angle = -PI - angle;

    double term = angle;
    double sum = angle;
    for (int order = 2; order < 2 * TERMS; order += 2) {
        term *= -(angle * angle) / (order * (order + 1));
        sum += term;
    }
    return sum;
}

double cos(double x) {
    return sin(x + HALF_PI);
}

double tan(double x) {
    return sin(x) / cos(x);
}

double atan(double x) {
    constexpr int TERMS = 40;
    if (__builtin_fabs(x) > 1)
        return __builtin_copysign(HALF_PI - atan(1 / __builtin_fabs(x)), x);

    // The series converges fast for half the angle.
    return 2 * odd_power_series(x / (__builtin_sqrt(x * x + 1) + 1), -1, TERMS);
}

double atan2(double y, double x) {
    if (x > 0)
        return atan(y / x);
    if (x < 0)
        return atan(y / x) + (y >= 0 ? PI : -PI);
    return y > 0 ? HALF_PI : y < 0 ? -HALF_PI : 0.0;
}

} // namespace kovra::web::fmath
