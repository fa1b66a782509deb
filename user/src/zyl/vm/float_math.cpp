// The elementary functions of script floats (float_math.h). Each reduces its argument exactly, or in double-double
// arithmetic, evaluates a series in double-double, and rounds once at the end: to a double, or to an f32 straight from
// the double-double, so that no double rounding comes between.
#include "user/src/zyl/vm/float_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <utility>

#include "user/src/zyl/vm/double_double.h"

namespace kovra::zyl::vm::fmath {
namespace {

constexpr int FRACTION_BITS = 52;
constexpr uint64_t HIDDEN_BIT = uint64_t{1} << FRACTION_BITS;
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// ln 2 in three parts, so that k × ln 2 stays exact enough for any k that `exp` meets; π and the factors of the
// logarithms in two.
constexpr DD LN2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double LN2_LAST = 0x1.7b57a079a1934p-111;
constexpr DD HALF_PI{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD PI{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD INV_LN2{0x1.71547652b82fep+0, 0x1.777d0ffda0d24p-56};
constexpr DD INV_LN10{0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
constexpr double QUARTER_PI = 0x1.921fb54442d18p-1;
constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;

// 2/π from its first bit after the point, 64 bits a word: enough for the reduction of the largest double.
constexpr uint64_t TWO_OVER_PI[] = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
    0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484, 0xE99C7026B45F7E41, 0x3991D639835339F4,
    0x9C845F8BBDF9283B, 0x1FF897FFDE05980F, 0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D,
    0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D,
};

// 2^exponent for any exponent whose power is a double, normal or not.
double power_of_two(int exponent) {
    if (exponent < -1022)
        return std::bit_cast<double>(uint64_t{1} << (exponent + 1074));
    return std::bit_cast<double>(static_cast<uint64_t>(exponent + 1023) << FRACTION_BITS);
}

// The exponent of a finite, non-zero double: x = m × 2^exponent with 1 <= |m| < 2.
int exponent_of(double x) {
    const auto bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    if (bits < HIDDEN_BIT)
        return exponent_of(x * 0x1p54) - 54;
    return static_cast<int>(bits >> FRACTION_BITS) - 1023;
}

// x × 2^exponent, for an x and a result that may lie anywhere; rounded once only if the result is subnormal.
double times_power_of_two(double x, int exponent) {
    for (; exponent > 1000; exponent -= 1000)
        x *= 0x1p1000;
    for (; exponent < -1000; exponent += 1000)
        x *= 0x1p-1000;
    return x * power_of_two(exponent);
}

// The nearest whole number, ties to even, of |x| < 2^51.
double nearest_whole(double x) {
    constexpr double SHIFTER = 0x1.8p52;
    return (x + SHIFTER) - SHIFTER;
}

// A value m × 2^k, which may lie beyond the doubles until it is rounded.
struct Scaled {
    DD m;
    int k = 0;
};

// The double nearest to m × 2^k; below the normal range, the rounding is to the subnormals' last place, at once.
double to_double(Scaled value) {
    const DD& m = value.m;
    if (m.hi == 0 || !__builtin_isfinite(m.hi))
        return m.hi;
    const int exponent = exponent_of(m.hi) + value.k;
    if (exponent > 1024)
        return __builtin_copysign(INFINITE, m.hi);
    if (exponent >= -1022)
        return times_power_of_two(m.hi, value.k); // `hi` is m rounded to a double, and the scaling is exact
    if (exponent < -1080)
        return __builtin_copysign(0.0, m.hi);

    // In units of the last place of a subnormal, the value is below 2^52: round it to a whole number.
    const DD units{times_power_of_two(m.hi, value.k + 1074), times_power_of_two(m.lo, value.k + 1074)};
    double whole = nearest_whole(units.hi);
    const double beyond = (units.hi - whole) + units.lo;
    if (beyond > 0.5 || (beyond == 0.5 && nearest_whole(whole / 2) * 2 != whole))
        whole += 1;
    else if (beyond < -0.5 || (beyond == -0.5 && nearest_whole(whole / 2) * 2 != whole))
        whole -= 1;
    return whole * 0x1p-1074;
}

// The f32 next to `near` on the side of `toward`.
float neighbour(float near, double toward) {
    const bool outward = __builtin_fabs(static_cast<double>(near)) < __builtin_fabs(toward);
    const uint32_t magnitude = (std::bit_cast<uint32_t>(near) & 0x7FFFFFFF) + (outward ? 1 : -1);
    return std::bit_cast<float>(magnitude | (toward < 0 ? 0x80000000 : 0));
}

// The f32 nearest to hi + lo. The conversion of `hi` alone rounds right, unless `hi` lies halfway between two f32s,
// where `lo` decides.
double to_single(DD value) {
    const float nearest = static_cast<float>(value.hi);
    if (static_cast<double>(nearest) == value.hi || value.lo == 0 || !__builtin_isfinite(value.hi))
        return nearest;
    const float other = neighbour(nearest, value.hi);
    const double away = static_cast<double>(nearest) - value.hi;
    if (value.hi - static_cast<double>(other) != away) // not halfway
        return nearest;
    return (value.lo > 0) == (other > nearest) ? other : nearest;
}

double to_single(Scaled value) {
    if (value.m.hi == 0 || !__builtin_isfinite(value.m.hi))
        return static_cast<float>(value.m.hi);
    const int exponent = exponent_of(value.m.hi) + value.k;
    if (exponent > 200)
        return __builtin_copysign(INFINITE, value.m.hi);
    if (exponent < -200)
        return __builtin_copysign(0.0, value.m.hi);
    return to_single(scaled(value.m, power_of_two(value.k)));
}

double rounded(Scaled value, bool single) {
    return single ? to_single(value) : to_double(value);
}

double rounded(DD value, bool single) {
    return rounded(Scaled{value}, single);
}

// 1/n!, and 1/(2n + 1), for the series.
const std::array<DD, 32>& inverse_factorials() {
    static const auto table = [] {
        std::array<DD, 32> inverses{DD{1}};
        for (size_t n = 1; n < inverses.size(); ++n)
            inverses[n] = inverses[n - 1] / DD{static_cast<double>(n)};
        return inverses;
    }();
    return table;
}

const std::array<DD, 32>& inverse_odds() {
    static const auto table = [] {
        std::array<DD, 32> inverses;
        for (size_t n = 0; n < inverses.size(); ++n)
            inverses[n] = DD{1} / DD{static_cast<double>(2 * n + 1)};
        return inverses;
    }();
    return table;
}

// e^r - 1 for |r| <= 0.35: the series of r / 1024, then ten squarings of e^t as (e^t - 1)(e^t + 1) + ... kept as the
// difference from 1, which keeps its digits when r is small.
DD exp_minus_one_kernel(DD r) {
    constexpr int HALVINGS = 10;
    constexpr int TERMS = 10;
    const DD t = scaled(r, 0x1p-10);
    const auto& inverse = inverse_factorials();
    DD sum = inverse[TERMS];
    for (int n = TERMS - 1; n >= 1; --n)
        sum = sum * t + inverse[n];
    DD difference = sum * t;
    for (int step = 0; step < HALVINGS; ++step)
        difference = difference * (difference + DD{2});
    return difference;
}

// e^x = 2^k × e^r, with r = x - k ln 2; |x| up to about 750.
struct ExpParts {
    int k;
    DD e_minus_one; // of r
};

ExpParts exp_parts(DD x) {
    const double k = nearest_whole(x.hi * INV_LN2.hi);
    const DD r = x - two_product(k, LN2.hi) - two_product(k, LN2.lo) - DD{k * LN2_LAST};
    return {static_cast<int>(k), exp_minus_one_kernel(r)};
}

Scaled exp_scaled(DD x) {
    const auto [k, e_minus_one] = exp_parts(x);
    return {DD{1} + e_minus_one, k};
}

// ln x = e ln 2 + ln m, for a positive finite x, with m within √½ and √2: ln m = 2 atanh((m - 1) / (m + 1)).
struct LogParts {
    int e;
    DD ln_m;
};

LogParts log_parts(DD x) {
    int e = exponent_of(x.hi);
    DD m = e < -1000 ? scaled(scaled(x, 0x1p1000), power_of_two(-e - 1000)) : scaled(x, power_of_two(-e));
    if (m.hi > SQRT2) {
        m = scaled(m, 0.5);
        ++e;
    }
    const DD s = (m - DD{1}) / (m + DD{1});
    const DD s2 = s * s;
    constexpr int TERMS = 24;
    const auto& inverse = inverse_odds();
    DD sum = inverse[TERMS];
    for (int n = TERMS - 1; n >= 0; --n)
        sum = sum * s2 + inverse[n];
    return {e, scaled(s * sum, 2)};
}

DD times_ln2(int e) {
    const double count = e;
    return two_product(count, LN2.hi) + two_product(count, LN2.lo) + DD{count * LN2_LAST};
}

DD ln_dd(DD x) {
    const auto [e, ln_m] = log_parts(x);
    return times_ln2(e) + ln_m;
}

// sin r and cos r for |r| <= π/4.
DD sin_kernel(DD r) {
    constexpr int TERMS = 14;
    const auto& inverse = inverse_factorials();
    const DD r2 = r * r;
    DD sum = inverse[2 * TERMS + 1] * (TERMS % 2 ? -1.0 : 1.0);
    for (int k = TERMS - 1; k >= 0; --k)
        sum = sum * r2 + inverse[2 * k + 1] * (k % 2 ? -1.0 : 1.0);
    return r * sum;
}

DD cos_kernel(DD r) {
    constexpr int TERMS = 14;
    const auto& inverse = inverse_factorials();
    const DD r2 = r * r;
    DD sum = inverse[2 * TERMS] * (TERMS % 2 ? -1.0 : 1.0);
    for (int k = TERMS - 1; k >= 0; --k)
        sum = sum * r2 + inverse[2 * k] * (k % 2 ? -1.0 : 1.0);
    return sum;
}

// The bits [from, from + 64) of a number of five words, the most significant first; bits below the number are zero.
uint64_t bits_at(const std::array<uint64_t, 5>& number, int from) {
    const auto word = [&](int index) { return index >= 0 && index < 5 ? number[4 - index] : 0; };
    const int index = from >= 0 ? from / 64 : -((-from + 63) / 64);
    const int shift = from - index * 64;
    if (shift == 0)
        return word(index);
    return word(index) >> shift | word(index + 1) << (64 - shift);
}

// x = q × π/2 + r with |r| <= π/4: x × 2/π worked out from the bits of 2/π that matter (Payne and Hanek), so that
// even the largest double keeps the digits of r.
struct Reduced {
    int quadrant; // modulo 4
    DD r;
};

Reduced reduce(double x) {
    const double magnitude = __builtin_fabs(x);
    if (magnitude <= QUARTER_PI)
        return {0, DD{magnitude}};

    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const uint64_t mantissa = bits % HIDDEN_BIT | HIDDEN_BIT;
    const int exponent = static_cast<int>(bits >> FRACTION_BITS) - 1075; // of the mantissa's last bit

    // Bits of 2/π before `first` add multiples of 4 to the product, which change no quadrant.
    constexpr int WINDOW_WORDS = 4;
    const int first = std::max(1, exponent - 2);
    const int offset = (first - 1) % 64;
    const int start_word = (first - 1) / 64;
    std::array<uint64_t, WINDOW_WORDS> window{};
    for (int index = 0; index < WINDOW_WORDS; ++index) {
        const uint64_t high = TWO_OVER_PI[start_word + index];
        const uint64_t low = TWO_OVER_PI[start_word + index + 1];
        window[index] = offset == 0 ? high : high << offset | low >> (64 - offset);
    }

    std::array<uint64_t, 5> product{};
    unsigned __int128 carry = 0;
    for (int index = WINDOW_WORDS - 1; index >= 0; --index) {
        carry += static_cast<unsigned __int128>(window[index]) * mantissa;
        product[index + 1] = static_cast<uint64_t>(carry);
        carry >>= 64;
    }
    product[0] = static_cast<uint64_t>(carry);

    // The product's point lies `point` bits above its last; its whole part counts quadrants.
    const int point = first + WINDOW_WORDS * 64 - 1 - exponent;
    int quadrant = static_cast<int>(bits_at(product, point) & 3);
    std::array<uint64_t, 3> fraction = {bits_at(product, point - 64), bits_at(product, point - 128),
                                        bits_at(product, point - 192)};
    bool negative = false;
    if (fraction[0] >> 63) { // past one half: the next quadrant, less what is missing to it
        ++quadrant;
        negative = true;
        uint64_t borrow = 1;
        for (int index = 2; index >= 0; --index) {
            fraction[index] = ~fraction[index] + borrow;
            borrow = borrow && fraction[index] == 0;
        }
    }

    int zeros = 0;
    while (zeros < 128 && fraction[0] == 0) {
        fraction = {fraction[1], fraction[2], 0};
        zeros += 64;
    }
    const int shift = std::countl_zero(fraction[0]);
    const uint64_t high = shift == 0 ? fraction[0] : fraction[0] << shift | fraction[1] >> (64 - shift);
    const uint64_t low = shift == 0 ? fraction[1] : fraction[1] << shift | fraction[2] >> (64 - shift);
    zeros += shift;

    // high and low as a double-double, each part exact: 53, 11 and 53 bits.
    const DD upper = two_sum(static_cast<double>(high >> 11) * 0x1p11, static_cast<double>(high & 0x7FF));
    const DD whole = scaled(upper, 0x1p64) + DD{static_cast<double>(low >> 11) * 0x1p11};
    DD r = scaled(whole, power_of_two(-128 - zeros)) * HALF_PI;
    if (negative)
        r = -r;
    return {quadrant & 3, r};
}

// sin x, or with `cosine` cos x, of a finite x.
DD sine(double x, bool cosine) {
    const auto [quadrant, r] = reduce(x);
    const int turned = (quadrant + (cosine ? 1 : 0)) & 3;
    DD value = turned % 2 == 0 ? sin_kernel(r) : cos_kernel(r);
    if (turned >= 2)
        value = -value;
    return x < 0 && !cosine ? -value : value;
}

// atan t for |t| <= 1: three halvings of the angle, atan t = 2 atan(t / (1 + √(1 + t²))), then the series.
DD atan_kernel(DD t) {
    constexpr int HALVINGS = 3;
    constexpr int TERMS = 19;
    for (int step = 0; step < HALVINGS; ++step)
        t = t / (DD{1} + sqrt(DD{1} + t * t));
    const DD t2 = t * t;
    const auto& inverse = inverse_odds();
    DD sum = inverse[TERMS] * (TERMS % 2 ? -1.0 : 1.0);
    for (int k = TERMS - 1; k >= 0; --k)
        sum = sum * t2 + inverse[k] * (k % 2 ? -1.0 : 1.0);
    return scaled(t * sum, 1 << HALVINGS);
}

// atan2 of two positive, finite values whose ratio is a double-double: the angle from the x axis.
DD angle(DD y, DD x) {
    if (y.hi <= x.hi)
        return atan_kernel(y / x);
    return HALF_PI - atan_kernel(x / y);
}

// For a ratio far beyond 2^60 the angle is π/2 less a rest that a double holds.
DD angle_of(double y, double x) {
    const int difference = exponent_of(y) - exponent_of(x);
    if (difference > 60)
        return HALF_PI - DD{x / y};
    if (difference < -60)
        return DD{y / x};
    // Brought near 1 together, exactly.
    const int scale = -exponent_of(x);
    return angle(DD{times_power_of_two(y, scale)}, DD{times_power_of_two(x, scale)});
}

// Below this, f(x) = x(1 + c x²) lies nearer to x than to any other float, for the odd functions whose series starts
// with x; the series would only lose the digits of a subnormal x.
constexpr double NEGLIGIBLE = 0x1p-60;

bool is_tiny(double x) {
    return __builtin_fabs(x) < NEGLIGIBLE;
}

bool is_odd_whole(double y) {
    if (__builtin_fabs(y) >= 0x1p53 || trunc(y) != y)
        return false;
    return static_cast<int64_t>(y) % 2 != 0;
}

// e^x - 1 as a double-double, for |x| <= 60.
DD exp_minus_one_dd(double x) {
    const auto [k, e_minus_one] = exp_parts(DD{x});
    if (k == 0)
        return e_minus_one;
    const double power = power_of_two(k);
    return scaled(e_minus_one, power) + two_sum(power, -1);
}

} // namespace

double remainder(double x, double y) {
    if (__builtin_isnan(x) || __builtin_isnan(y) || __builtin_isinf(x) || y == 0)
        return NAN_;
    if (__builtin_isinf(y) || __builtin_fabs(x) < __builtin_fabs(y))
        return x;

    // Long division, a bit at a time, on the mantissas: what is left stays below twice the divisor.
    const auto split = [](double magnitude) {
        uint64_t mantissa = std::bit_cast<uint64_t>(magnitude) % HIDDEN_BIT;
        int exponent = exponent_of(magnitude) - FRACTION_BITS;
        mantissa = (std::bit_cast<uint64_t>(magnitude) >> FRACTION_BITS) == 0 ? mantissa : mantissa | HIDDEN_BIT;
        while (mantissa < HIDDEN_BIT)
            mantissa <<= 1;
        return std::pair(mantissa, exponent);
    };
    auto [left, exponent] = split(__builtin_fabs(x));
    const auto [divisor, divisor_exponent] = split(__builtin_fabs(y));
    for (; exponent > divisor_exponent; --exponent) {
        if (left >= divisor)
            left -= divisor;
        left <<= 1;
    }
    if (left >= divisor)
        left -= divisor;

    // Below the divisor and a multiple of its last place, so exact.
    return __builtin_copysign(times_power_of_two(static_cast<double>(left), exponent), x);
}

double sin(double x, bool single) {
    if (!__builtin_isfinite(x))
        return NAN_;
    if (is_tiny(x))
        return x;
    return rounded(sine(x, false), single);
}

double cos(double x, bool single) {
    if (!__builtin_isfinite(x))
        return NAN_;
    return rounded(sine(x, true), single);
}

double tan(double x, bool single) {
    if (!__builtin_isfinite(x))
        return NAN_;
    if (is_tiny(x))
        return x;
    const auto [quadrant, r] = reduce(x);
    const DD value = quadrant % 2 == 0 ? sin_kernel(r) / cos_kernel(r) : -(cos_kernel(r) / sin_kernel(r));
    return rounded(x < 0 ? -value : value, single);
}

double atan(double x, bool single) {
    if (__builtin_isnan(x) || is_tiny(x))
        return x;
    const double magnitude = __builtin_fabs(x);
    const DD value = __builtin_isinf(x) ? HALF_PI : angle_of(magnitude, 1);
    return rounded(x < 0 ? -value : value, single);
}

double atan2(double y, double x, bool single) {
    if (__builtin_isnan(x) || __builtin_isnan(y))
        return NAN_;
    const bool left_half = __builtin_signbit(x);
    DD value;
    if (y == 0)
        value = left_half ? PI : DD{0};
    else if (__builtin_isinf(y) && __builtin_isinf(x))
        value = left_half ? HALF_PI + scaled(HALF_PI, 0.5) : scaled(HALF_PI, 0.5);
    else if (__builtin_isinf(y) || x == 0)
        value = HALF_PI;
    else if (__builtin_isinf(x))
        value = left_half ? PI : DD{0};
    else
        value = left_half ? PI - angle_of(__builtin_fabs(y), -x) : angle_of(__builtin_fabs(y), x);
    return __builtin_copysign(rounded(value, single), y);
}

// asin x = atan2(x, √(1 - x²)) and acos x = atan2(√(1 - x²), x), with 1 - x² = (1 - x)(1 + x) exactly.
double asin(double x, bool single) {
    if (__builtin_isnan(x) || __builtin_fabs(x) > 1)
        return NAN_;
    if (is_tiny(x))
        return x;
    const double magnitude = __builtin_fabs(x);
    const DD rest = sqrt(two_sum(1, -magnitude) * two_sum(1, magnitude));
    const DD value = rest.hi == 0 ? HALF_PI : angle(DD{magnitude}, rest);
    return rounded(x < 0 ? -value : value, single);
}

double acos(double x, bool single) {
    if (__builtin_isnan(x) || __builtin_fabs(x) > 1)
        return NAN_;
    const double magnitude = __builtin_fabs(x);
    const DD rest = sqrt(two_sum(1, -magnitude) * two_sum(1, magnitude));
    const DD from_axis = magnitude == 0 ? HALF_PI : rest.hi == 0 ? DD{0} : angle(rest, DD{magnitude});
    return rounded(x < 0 ? PI - from_axis : from_axis, single);
}

namespace {

// A power whose exponent is NaN or lies past where the doubles end, above or below: NaN, infinity or zero, with no
// series to work out.
std::optional<double> power_past_the_doubles(double x, double above, double below) {
    if (__builtin_isnan(x))
        return x;
    if (x > above)
        return INFINITE;
    if (x < below)
        return 0.0;
    return std::nullopt;
}

} // namespace

double exp(double x, bool single) {
    if (const auto edge = power_past_the_doubles(x, 710, -746))
        return *edge;
    return rounded(exp_scaled(DD{x}), single);
}

// 2^x = 2^k × e^(f ln 2), with k the whole number nearest to x and f what is left, exactly.
double exp2(double x, bool single) {
    if (const auto edge = power_past_the_doubles(x, 1025, -1076))
        return *edge;
    const double k = nearest_whole(x);
    Scaled value = exp_scaled(two_product(x - k, LN2.hi) + DD{(x - k) * LN2.lo});
    value.k += static_cast<int>(k);
    return rounded(value, single);
}

double exp_m1(double x, bool single) {
    if (__builtin_isnan(x) || is_tiny(x))
        return x;
    if (x < -60)
        return -1;
    if (x > 60)
        return exp(x, single);
    return rounded(exp_minus_one_dd(x), single);
}

double ln(double x, bool single) {
    if (__builtin_isnan(x) || x < 0)
        return NAN_;
    if (x == 0)
        return -INFINITE;
    if (__builtin_isinf(x))
        return x;
    return rounded(ln_dd(DD{x}), single);
}

double ln_1p(double x, bool single) {
    if (__builtin_isnan(x) || x < -1)
        return NAN_;
    if (x == -1)
        return -INFINITE;
    if (is_tiny(x) || __builtin_isinf(x))
        return x;
    return rounded(ln_dd(two_sum(1, x)), single);
}

double log2(double x, bool single) {
    if (__builtin_isnan(x) || x < 0)
        return NAN_;
    if (x == 0)
        return -INFINITE;
    if (__builtin_isinf(x))
        return x;
    const auto [e, ln_m] = log_parts(DD{x});
    return rounded(DD{static_cast<double>(e)} + ln_m * INV_LN2, single);
}

double log10(double x, bool single) {
    if (__builtin_isnan(x) || x < 0)
        return NAN_;
    if (x == 0)
        return -INFINITE;
    if (__builtin_isinf(x))
        return x;
    return rounded(ln_dd(DD{x}) * INV_LN10, single);
}

// As C and Rust define the cases that meet infinities, zeros and negative bases; otherwise e^(y ln |x|).
double pow(double x, double y, bool single) {
    if (y == 0 || x == 1)
        return 1;
    if (__builtin_isnan(x) || __builtin_isnan(y))
        return NAN_;
    const double magnitude = __builtin_fabs(x);
    if (__builtin_isinf(y)) {
        if (magnitude == 1)
            return 1;
        return (magnitude > 1) == (y > 0) ? INFINITE : 0;
    }
    const bool odd = is_odd_whole(y);
    const double sign = x < 0 && odd ? -1 : 1;
    if (x == 0 || __builtin_isinf(x)) {
        const bool large = (x == 0) == (y < 0);
        return __builtin_copysign(large ? INFINITE : 0.0, odd ? x : 1.0);
    }
    if (x < 0 && trunc(y) != y)
        return NAN_;

    const DD ln_x = ln_dd(DD{magnitude});
    const double estimate = y * ln_x.hi;
    if (estimate > 1000)
        return sign * INFINITE;
    if (estimate < -1100)
        return sign * 0.0;
    const DD exponent = ln_x * y;
    Scaled value = exp_scaled(exponent);
    value.m = value.m * sign;
    return rounded(value, single);
}

// A Newton step in double-double from a root good to nearly all the digits of a double.
double cbrt(double x, bool single) {
    if (__builtin_isnan(x) || __builtin_isinf(x) || x == 0)
        return x;
    const double magnitude = __builtin_fabs(x);
    const int e = exponent_of(magnitude);
    const int thirds = e >= 0 ? e / 3 : -((-e + 2) / 3);
    const double m = times_power_of_two(magnitude, -3 * thirds); // within 1 and 8
    double root = 1.5;
    for (int step = 0; step < 8; ++step)
        root -= (root * root * root - m) / (3 * root * root);
    const DD cube = two_product(root, root) * root;
    const DD corrected = DD{root} - (cube - DD{m}) / DD{3 * root * root};
    Scaled value{corrected, thirds};
    if (x < 0)
        value.m = -value.m;
    return rounded(value, single);
}

double hypot(double x, double y, bool single) {
    if (__builtin_isinf(x) || __builtin_isinf(y))
        return INFINITE;
    if (__builtin_isnan(x) || __builtin_isnan(y))
        return NAN_;
    double larger = __builtin_fabs(x);
    double smaller = __builtin_fabs(y);
    if (smaller > larger)
        std::swap(larger, smaller);
    if (smaller == 0)
        return larger;
    const int e = exponent_of(larger);
    if (e - exponent_of(smaller) > 60)
        return rounded(DD{larger} + DD{smaller * (smaller / larger) / 2}, single);
    const double a = times_power_of_two(larger, -e);
    const double b = times_power_of_two(smaller, -e);
    return rounded(Scaled{sqrt(two_product(a, a) + two_product(b, b)), e}, single);
}

// sinh x = (E + E / (E + 1)) / 2 and cosh x = (E + 1 + 1 / (E + 1)) / 2, with E = e^|x| - 1; far out, e^|x| / 2.
double sinh(double x, bool single) {
    if (__builtin_isnan(x) || __builtin_isinf(x) || is_tiny(x))
        return x;
    const double magnitude = __builtin_fabs(x);
    Scaled value;
    if (magnitude > 40) {
        if (magnitude > 711)
            return __builtin_copysign(INFINITE, x);
        value = exp_scaled(DD{magnitude});
        --value.k;
    } else {
        const DD e = exp_minus_one_dd(magnitude);
        value = {scaled(e + e / (e + DD{1}), 0.5)};
    }
    if (x < 0)
        value.m = -value.m;
    return rounded(value, single);
}

double cosh(double x, bool single) {
    if (__builtin_isnan(x))
        return x;
    const double magnitude = __builtin_fabs(x);
    if (magnitude > 711)
        return INFINITE;
    if (magnitude > 40) {
        Scaled value = exp_scaled(DD{magnitude});
        --value.k;
        return rounded(value, single);
    }
    const DD grown = exp_minus_one_dd(magnitude) + DD{1};
    return rounded(scaled(grown + DD{1} / grown, 0.5), single);
}

// tanh x = E / (E + 2), with E = e^(2|x|) - 1; from 20 on, 1 is nearer than any other double.
double tanh(double x, bool single) {
    if (__builtin_isnan(x) || is_tiny(x))
        return x;
    const double magnitude = __builtin_fabs(x);
    if (magnitude > 20)
        return __builtin_copysign(1.0, x);
    const DD e = exp_minus_one_dd(2 * magnitude);
    const DD value = e / (e + DD{2});
    return rounded(x < 0 ? -value : value, single);
}

// As the compiler's runtime does it for Rust: the bits of n from the lowest, squaring the base between them.
double powi(double x, int32_t n, bool single) {
    const auto round = [single](double value) {
        return single ? static_cast<double>(static_cast<float>(value)) : value;
    };
    double result = 1;
    for (int32_t left = n;; left /= 2) {
        if (left % 2 != 0)
            result = round(result * x);
        if (left / 2 == 0)
            break;
        x = round(x * x);
    }
    return n < 0 ? round(1 / result) : result;
}

double trunc(double x) {
    const int biased = static_cast<int>(std::bit_cast<uint64_t>(x) >> FRACTION_BITS) & 0x7FF;
    if (biased >= 1023 + FRACTION_BITS) // whole already, or infinite, or NaN
        return x;
    if (biased < 1023)
        return __builtin_copysign(0.0, x);
    const uint64_t fraction = (HIDDEN_BIT - 1) >> (biased - 1023);
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~fraction);
}

double floor(double x) {
    const double whole = trunc(x);
    return x < whole ? whole - 1 : whole;
}

double ceil(double x) {
    const double whole = trunc(x);
    return x > whole ? whole + 1 : whole;
}

double round(double x) {
    const double whole = trunc(x);
    return __builtin_fabs(x - whole) >= 0.5 ? whole + __builtin_copysign(1.0, x) : whole;
}

} // namespace kovra::zyl::vm::fmath
