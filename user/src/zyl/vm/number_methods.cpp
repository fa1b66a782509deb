// The methods of integers and floats.
#include <algorithm>
#include <bit>

#include "base/float.h"
#include "base/format.h"
#include "base/try.h"
#include "user/src/web/fmath.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

namespace web_math = web::fmath;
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

// An integer argument as it was passed, so that it keeps its type; a character counts as its code.
Result<V> integer_arg(const Call& call, size_t position = 0) {
    const V& argument = deref(call.arg(position));
    if (argument.is_int())
        return argument;
    return V(TRY(call.int_arg(position)));
}

// `checked_add`, `wrapping_mul`, `saturating_sub` and the like: the operator, in the type of the receiver.
template <Operator op, Overflow overflow>
Result<V> in_own_type(const Call& call) {
    return integer_binary(op, call.self, TRY(integer_arg(call)), overflow);
}

template <Overflow overflow>
Result<V> pow_in_own_type(const Call& call) {
    return integer_pow(call.self, TRY(call.int_arg()), overflow);
}

template <Overflow overflow>
Result<V> negate_in_own_type(const Call& call) {
    return integer_negate(call.self, overflow);
}

template <Overflow overflow>
Result<V> abs_in_own_type(const Call& call) {
    if (wide(call.self) >= 0)
        return overflow == Overflow::Checked ? some(call.self) : call.self;
    return integer_negate(call.self, overflow);
}

// `min`, `max` and `clamp` give one of the integers they were given, in the type that they share, as Rust's `Ord`
// methods take and give one type: whichever wins, an untyped one takes the type of a typed one.
Result<V> pick(const Call& call, bool larger) {
    const V argument = TRY(integer_arg(call));
    const V& chosen = (integer_order(argument, call.self) == Order::Greater) == larger ? argument : call.self;
    return adopt(chosen, result_type(call.self, argument));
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

Result<V> clamp_integer(const Call& call) {
    const V low = TRY(integer_arg(call, 0));
    const V high = TRY(integer_arg(call, 1));
    if (integer_order(low, high) == Order::Greater)
        return panic(BAD_BOUNDS);
    const IntType type =
        result_type(call.self, low) != IntType::Inferred ? result_type(call.self, low) : high.int_type();
    if (integer_order(call.self, low) == Order::Less)
        return adopt(low, type);
    return adopt(integer_order(call.self, high) == Order::Greater ? high : call.self, type);
}

// The remainder is never negative, whatever the signs.
Result<V> rem_euclid(const Call& call) {
    const V divisor = TRY(integer_arg(call));
    const V remainder = TRY(integer_binary(Operator::Remainder, call.self, divisor));
    if (wide(remainder) >= 0)
        return remainder;
    return integer_binary(wide(divisor) > 0 ? Operator::Add : Operator::Subtract, remainder, divisor);
}

Result<V> div_euclid(const Call& call) {
    const V divisor = TRY(integer_arg(call));
    const V quotient = TRY(integer_binary(Operator::Divide, call.self, divisor));
    if (wide(TRY(integer_binary(Operator::Remainder, call.self, divisor))) >= 0)
        return quotient;
    return integer_binary(wide(divisor) > 0 ? Operator::Subtract : Operator::Add, quotient, V(1));
}

// The bits of the receiver's type.
uint64_t bits(const Call& call) {
    return bits_of_type(call.self);
}

V count(int number) {
    return V(static_cast<uint64_t>(number), IntType::U32);
}

constexpr Native INTEGER_METHODS[] = {
    {"abs", abs_in_own_type<Overflow::Panic>},
    {"checked_abs", abs_in_own_type<Overflow::Checked>},
    {"wrapping_abs", abs_in_own_type<Overflow::Wrapping>},
    {"saturating_abs", abs_in_own_type<Overflow::Saturating>},
    {"pow", pow_in_own_type<Overflow::Panic>},
    {"min", [](const Call& call) { return pick(call, false); }},
    {"max", [](const Call& call) { return pick(call, true); }},
    {"clamp", clamp_integer},
    {"signum", [](const Call& call) { return wrapped((wide(call.self) > 0) - (wide(call.self) < 0), call.self.int_type()); }},
    {"is_positive", [](const Call& call) { return wide(call.self) > 0; }},
    {"is_negative", [](const Call& call) { return wide(call.self) < 0; }},
    {"is_power_of_two", [](const Call& call) { return wide(call.self) > 0 && std::has_single_bit(bits(call)); }},
    {"count_ones", [](const Call& call) { return count(std::popcount(bits(call))); }},
    {"count_zeros", [](const Call& call) { return count(limits(call.self.int_type()).bits - std::popcount(bits(call))); }},
    {"leading_zeros", [](const Call& call) { return count(std::countl_zero(bits(call)) - (64 - limits(call.self.int_type()).bits)); }},
    {"trailing_zeros", [](const Call& call) { return count(std::min(std::countr_zero(bits(call)), limits(call.self.int_type()).bits)); }},
    {"rem_euclid", rem_euclid},
    {"div_euclid", div_euclid},
    {"checked_add", in_own_type<Operator::Add, Overflow::Checked>},
    {"checked_sub", in_own_type<Operator::Subtract, Overflow::Checked>},
    {"checked_mul", in_own_type<Operator::Multiply, Overflow::Checked>},
    {"checked_div", in_own_type<Operator::Divide, Overflow::Checked>},
    {"checked_rem", in_own_type<Operator::Remainder, Overflow::Checked>},
    {"checked_shl", in_own_type<Operator::ShiftLeft, Overflow::Checked>},
    {"checked_shr", in_own_type<Operator::ShiftRight, Overflow::Checked>},
    {"checked_pow", pow_in_own_type<Overflow::Checked>},
    {"checked_neg", negate_in_own_type<Overflow::Checked>},
    {"wrapping_add", in_own_type<Operator::Add, Overflow::Wrapping>},
    {"wrapping_sub", in_own_type<Operator::Subtract, Overflow::Wrapping>},
    {"wrapping_mul", in_own_type<Operator::Multiply, Overflow::Wrapping>},
    {"wrapping_div", in_own_type<Operator::Divide, Overflow::Wrapping>},
    {"wrapping_rem", in_own_type<Operator::Remainder, Overflow::Wrapping>},
    {"wrapping_shl", in_own_type<Operator::ShiftLeft, Overflow::Wrapping>},
    {"wrapping_shr", in_own_type<Operator::ShiftRight, Overflow::Wrapping>},
    {"wrapping_pow", pow_in_own_type<Overflow::Wrapping>},
    {"wrapping_neg", negate_in_own_type<Overflow::Wrapping>},
    {"saturating_add", in_own_type<Operator::Add, Overflow::Saturating>},
    {"saturating_sub", in_own_type<Operator::Subtract, Overflow::Saturating>},
    {"saturating_mul", in_own_type<Operator::Multiply, Overflow::Saturating>},
    {"saturating_pow", pow_in_own_type<Overflow::Saturating>},
    {"to_string", to_string},
    {"cmp", compare_method, 1},
    {"partial_cmp", partial_cmp, 1},
    {"sqrt", of_float<square_root>},
    {"powf", of_float<web_math::pow>, 1},
    {"powi", powi},
    {"ceil", of_float<web_math::ceil>},
    {"floor", of_float<web_math::floor>},
    {"round", of_float<web_math::round>},
};

constexpr Native FLOAT_METHODS[] = {
    {"abs", of_float<[](double x) { return __builtin_fabs(x); }>},
    {"sqrt", of_float<square_root>},
    {"exp", of_float<web_math::exp>},
    {"ln", of_float<web_math::ln>},
    {"log2", of_float<[](double x) { return web_math::ln(x) / web_math::LN2; }>},
    {"log10", of_float<[](double x) { return web_math::ln(x) / web_math::LN10; }>},
    {"sin", of_float<web_math::sin>},
    {"cos", of_float<web_math::cos>},
    {"tan", of_float<web_math::tan>},
    {"atan", of_float<web_math::atan>},
    {"atan2", of_float<web_math::atan2>, 1},
    {"powf", of_float<web_math::pow>, 1},
    {"powi", powi},
    {"hypot", of_float<[](double x, double y) { return square_root(y * y + x * x); }>, 1},
    {"min", of_float<[](double x, double y) { return x < y || __builtin_isnan(y) ? x : y; }>, 1},
    {"max", of_float<[](double x, double y) { return x > y || __builtin_isnan(y) ? x : y; }>, 1},
    {"clamp", clamp_float, 2},
    {"floor", of_float<web_math::floor>},
    {"ceil", of_float<web_math::ceil>},
    {"round", of_float<web_math::round>},
    {"trunc", of_float<web_math::trunc>},
    {"fract", of_float<[](double x) { return x - web_math::trunc(x); }>},
    {"signum", of_float<[](double x) { return static_cast<double>((x > 0) - (x < 0)); }>},
    {"is_nan", of_float<[](double x) { return __builtin_isnan(x) != 0; }>},
    {"to_degrees", of_float<[](double x) { return x * 180 / web_math::PI; }>},
    {"to_radians", of_float<[](double x) { return x * web_math::PI / 180; }>},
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
