// The elementary functions of script floats, which give what Rust gives on the machines it runs on: each result is
// the exact one rounded once, worked out in double-double arithmetic. `powi` alone repeats Rust's own squaring.
#pragma once

#include <cstdint>

namespace kovra::zyl::vm::fmath {

// x - y × trunc(x / y), exactly, as Rust's `%`: the sign is x's, and the result is never rounded.
double remainder(double x, double y);

} // namespace kovra::zyl::vm::fmath
