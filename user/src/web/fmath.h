// Elementary functions by plain series. Scripts print their results, so every constant, the length of each series and
// the order of its operations are fixed, down to the last digit: cos(0) is 1.0000000000000002.
#pragma once

#include <cstdint>
#include <numbers>

namespace kovra::web::fmath {

constexpr double PI = std::numbers::pi;
constexpr double LN2 = std::numbers::ln2;
constexpr double LN10 = std::numbers::ln10;

// Goes through an integer, so that the result for -0.5 is +0.
inline double trunc(double x) {
    constexpr double ALWAYS_WHOLE = 0x1p52;
    return __builtin_fabs(x) < ALWAYS_WHOLE ? static_cast<double>(static_cast<int64_t>(x)) : x;
}

double floor(double x);
double ceil(double x);
double round(double x); // halves go away from zero

double pow2(int32_t exponent);
double exp(double x);
double ln(double x);
double pow(double x, double exponent);

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);

} // namespace kovra::web::fmath
