// Double-double arithmetic: a number as the unevaluated sum of two doubles, which holds about 106 bits. The products
// split each factor in halves (Dekker), for programs have no fused multiply-add. The factors must stay below 2^996, so
// that the split does not overflow; the callers reduce their arguments first.
#pragma once

namespace kovra::zyl::vm::fmath {

struct DD {
    double hi;
    double lo = 0; // at most half a unit in the last place of `hi`
};

// a + b exactly.
inline DD two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// a + b exactly, when |a| >= |b| or a is zero.
inline DD quick_two_sum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// a × b exactly, unless it underflows.
inline DD two_product(double a, double b) {
    constexpr double SPLITTER = 134217729.0; // 2^27 + 1
    const double a_scaled = SPLITTER * a;
    const double a_high = a_scaled - (a_scaled - a);
    const double a_low = a - a_high;
    const double b_scaled = SPLITTER * b;
    const double b_high = b_scaled - (b_scaled - b);
    const double b_low = b - b_high;
    const double product = a * b;
    return {product, ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low};
}

inline DD operator+(DD a, DD b) {
    DD sum = two_sum(a.hi, b.hi);
    const DD lows = two_sum(a.lo, b.lo);
    sum.lo += lows.hi;
    sum = quick_two_sum(sum.hi, sum.lo);
    sum.lo += lows.lo;
    return quick_two_sum(sum.hi, sum.lo);
}

inline DD operator-(DD a) {
    return {-a.hi, -a.lo};
}

inline DD operator-(DD a, DD b) {
    return a + -b;
}

inline DD operator*(DD a, DD b) {
    DD product = two_product(a.hi, b.hi);
    product.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(product.hi, product.lo);
}

inline DD operator*(DD a, double b) {
    DD product = two_product(a.hi, b);
    product.lo += a.lo * b;
    return quick_two_sum(product.hi, product.lo);
}

// Three quotients, each of what the last left over.
inline DD operator/(DD a, DD b) {
    const double first = a.hi / b.hi;
    DD rest = a - b * first;
    const double second = rest.hi / b.hi;
    rest = rest - b * second;
    const double third = rest.hi / b.hi;
    return quick_two_sum(first, second) + DD{third};
}

// One Newton step from the hardware's root.
inline DD sqrt(DD a) {
    if (a.hi <= 0)
        return {__builtin_sqrt(a.hi)};
    const double root = __builtin_sqrt(a.hi);
    return DD{root} + (a - two_product(root, root)) / DD{2 * root};
}

// × 2^exponent, exactly while the result stays normal.
inline DD scaled(DD a, double power_of_two) {
    return {a.hi * power_of_two, a.lo * power_of_two};
}

} // namespace kovra::zyl::vm::fmath
