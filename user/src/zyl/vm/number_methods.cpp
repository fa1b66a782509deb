// The methods of integers and floats.
#include <algorithm>
#include <bit>

#include "base/float.h"
#include "base/format.h"
#include "base/try.h"
#include "user/src/web/fmath.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

namespace fmath = web::fmath;
using code::Operator;

constexpr std::string_view BAD_BOUNDS = "clamp: alt sınır üst sınırdan büyük";

Result<V> to_string(const Call& call) {
    return V(TRY(call.vm.show(call.self)));
}

Result<V> partial_cmp(const Call& call) {
    return some(TRY(compare_method(call)));
}

// A method of a float, or of an integer that it takes as one.
template <auto function>
Result<V> of_float(const Call& call) {
    if constexpr (std::is_invocable_v<decltype(function), double>)
        return V(function(as_f(call.self)));
    else
        return V(function(as_f(call.self), TRY(call.number_arg())));
}

template <auto function>
Result<V> of_integers(const Call& call) {
    return V(function(call.self.integer(), TRY(call.int_arg())));
}

template <Operator op>
Result<V> checked(const Call& call) {
    return opt(calculate(op, call.self.integer(), TRY(call.int_arg())));
}

double square_root(double value) {
    return __builtin_sqrt(value);
}

// One factor at a time, which fixes the rounding. Once the product has stopped changing in size, only its sign can.
Result<V> powi(const Call& call) {
    const int64_t exponent = TRY(call.int_arg());
    const double factor = as_f(call.self);
    double product = 1.0;
    for (int64_t left = exponent == INT64_MIN ? 0 : std::max(exponent, -exponent); left > 0; --left) {
        const double before = std::exchange(product, product * factor);
        if (__builtin_fabs(product) == __builtin_fabs(before) || __builtin_isnan(product))
            left = std::min(left, 2 - left % 2);
    }
    return V(exponent < 0 ? 1 / product : product);
}

Result<V> clamp_float(const Call& call) {
    const double low = TRY(call.number_arg(0));
    const double high = TRY(call.number_arg(1));
    if (!(low <= high))
        return panic(BAD_BOUNDS);
    return V(std::clamp(call.self.real(), low, high));
}

Result<V> integer_pow(const Call& call) {
    int64_t power = 1;
    int64_t square = call.self.integer();
    const int64_t wanted = TRY(call.int_arg());
    if (wanted < 0 || wanted > UINT32_MAX)
        return panic(base::format("pow: üs 0 ile {} arasında olmalı, {} verildi", UINT32_MAX, wanted));
    for (auto exponent = static_cast<uint32_t>(wanted); exponent > 0; exponent /= 2) {
        if (exponent % 2 == 1)
            power = TRY_OR(base::checked_mul(power, square), panic("taşma"));
        if (exponent > 1)
            square = TRY_OR(base::checked_mul(square, square), panic("taşma"));
    }
    return V(power);
}

Result<V> clamp_integer(const Call& call) {
    const int64_t low = TRY(call.int_arg(0));
    const int64_t high = TRY(call.int_arg(1));
    if (low > high)
        return panic(BAD_BOUNDS);
    return V(std::clamp(call.self.integer(), low, high));
}

// The remainder is never negative, whatever the signs.
Result<V> rem_euclid(const Call& call) {
    const int64_t divisor = TRY(call.int_arg());
    const int64_t remainder = TRY(binary(Operator::Remainder, call.self, V(divisor), {})).integer();
    return V(remainder >= 0 ? remainder : divisor > 0 ? remainder + divisor : remainder - divisor);
}

Result<V> div_euclid(const Call& call) {
    const int64_t number = call.self.integer();
    const int64_t divisor = TRY(call.int_arg());
    const int64_t quotient = TRY(binary(Operator::Divide, call.self, V(divisor), {})).integer();
    if (number % divisor >= 0)
        return V(quotient);
    return V(divisor > 0 ? quotient - 1 : quotient + 1);
}

// Integers do not know that they are unsigned; only the hint "u" stops the result at zero.
Result<V> saturating_sub(const Call& call) {
    const int64_t number = call.self.integer();
    const int64_t subtrahend = TRY(call.int_arg());
    if (call.hint == "u")
        return V(std::max<int64_t>(static_cast<uint64_t>(number) - subtrahend, 0));
    return V(calculate(Operator::Subtract, number, subtrahend).value_or(subtrahend > 0 ? INT64_MIN : INT64_MAX));
}

uint64_t bits(const Call& call) {
    return call.self.integer();
}

constexpr Native INTEGER_METHODS[] = {
    {"abs", [](const Call& call) { return call.self.integer() < 0 ? negate(call.self) : call.self; }},
    {"pow", integer_pow},
    {"min", of_integers<[](int64_t left, int64_t right) { return std::min(left, right); }>},
    {"max", of_integers<[](int64_t left, int64_t right) { return std::max(left, right); }>},
    {"clamp", clamp_integer},
    {"signum", [](const Call& call) { return (call.self.integer() > 0) - (call.self.integer() < 0); }},
    {"is_positive", [](const Call& call) { return call.self.integer() > 0; }},
    {"is_negative", [](const Call& call) { return call.self.integer() < 0; }},
    {"is_power_of_two", [](const Call& call) { return call.self.integer() > 0 && std::has_single_bit(bits(call)); }},
    {"count_ones", [](const Call& call) { return std::popcount(bits(call)); }},
    {"rem_euclid", rem_euclid},
    {"div_euclid", div_euclid},
    {"checked_add", checked<Operator::Add>},
    {"checked_sub", checked<Operator::Subtract>},
    {"checked_mul", checked<Operator::Multiply>},
    {"checked_div", checked<Operator::Divide>},
    {"wrapping_add", of_integers<[](uint64_t left, uint64_t right) { return left + right; }>},
    {"wrapping_mul", of_integers<[](uint64_t left, uint64_t right) { return left * right; }>},
    {"saturating_sub", saturating_sub},
    {"to_string", to_string},
    {"cmp", compare_method, 1},
    {"partial_cmp", partial_cmp, 1},
    {"sqrt", of_float<square_root>},
    {"powf", of_float<fmath::pow>, 1},
    {"powi", powi},
    {"ceil", of_float<fmath::ceil>},
    {"floor", of_float<fmath::floor>},
    {"round", of_float<fmath::round>},
};

constexpr Native FLOAT_METHODS[] = {
    {"abs", of_float<[](double x) { return __builtin_fabs(x); }>},
    {"sqrt", of_float<square_root>},
    {"exp", of_float<fmath::exp>},
    {"ln", of_float<fmath::ln>},
    {"log2", of_float<[](double x) { return fmath::ln(x) / fmath::LN2; }>},
    {"log10", of_float<[](double x) { return fmath::ln(x) / fmath::LN10; }>},
    {"sin", of_float<fmath::sin>},
    {"cos", of_float<fmath::cos>},
    {"tan", of_float<fmath::tan>},
    {"atan", of_float<fmath::atan>},
    {"atan2", of_float<fmath::atan2>, 1},
    {"powf", of_float<fmath::pow>, 1},
    {"powi", powi},
    {"hypot", of_float<[](double x, double y) { return square_root(y * y + x * x); }>, 1},
    {"min", of_float<[](double x, double y) { return x < y || __builtin_isnan(y) ? x : y; }>, 1},
    {"max", of_float<[](double x, double y) { return x > y || __builtin_isnan(y) ? x : y; }>, 1},
    {"clamp", clamp_float, 2},
    {"floor", of_float<fmath::floor>},
    {"ceil", of_float<fmath::ceil>},
    {"round", of_float<fmath::round>},
    {"trunc", of_float<fmath::trunc>},
    {"fract", of_float<[](double x) { return x - fmath::trunc(x); }>},
    {"signum", of_float<[](double x) { return static_cast<double>((x > 0) - (x < 0)); }>},
    {"is_nan", of_float<[](double x) { return __builtin_isnan(x) != 0; }>},
    {"to_degrees", of_float<[](double x) { return x * 180 / fmath::PI; }>},
    {"to_radians", of_float<[](double x) { return x * fmath::PI / 180; }>},
    {"to_string", to_string},
    {"total_cmp", compare_method, 1},
    {"partial_cmp", partial_cmp, 1},
};

} // namespace

Natives integer_methods() {
    return INTEGER_METHODS;
}

Natives float_methods() {
    return FLOAT_METHODS;
}

} // namespace kovra::zyl::vm
