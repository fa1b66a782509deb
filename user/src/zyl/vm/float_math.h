// The elementary functions of script floats, which give what Rust gives on the machines it runs on: each result is
// the exact one rounded once to the float type, worked out in double-double arithmetic to about 100 bits, so that only
// a value within 2^-100 of a halfway point could round the wrong way. `powi` alone repeats Rust's own squaring, which
// rounds at every step.
#pragma once

#include <cstdint>

namespace kovra::zyl::vm::fmath {

// x - y × trunc(x / y), exactly, as Rust's `%`: the sign is x's, and the result is never rounded.
double remainder(double x, double y);

// Each takes and gives the value of a float of its type: with `single`, an f32 that the double holds exactly, and the
// result is rounded to an f32.
double sin(double x, bool single);
double cos(double x, bool single);
double tan(double x, bool single);
double asin(double x, bool single);
double acos(double x, bool single);
double atan(double x, bool single);
double atan2(double y, double x, bool single);
double exp(double x, bool single);
double exp2(double x, bool single);
double exp_m1(double x, bool single);
double ln(double x, bool single);
double ln_1p(double x, bool single);
double log2(double x, bool single);
double log10(double x, bool single);
double pow(double x, double y, bool single);
double cbrt(double x, bool single);
double hypot(double x, double y, bool single);
double sinh(double x, bool single);
double cosh(double x, bool single);
double tanh(double x, bool single);

// x^n by repeated squaring in the float type, rounding each product, as Rust's `powi`.
double powi(double x, int32_t n, bool single);

// Rounding to a whole number, exactly: `round` takes halves away from zero. Each keeps the sign of a zero.
double trunc(double x);
double floor(double x);
double ceil(double x);
double round(double x);

} // namespace kovra::zyl::vm::fmath
