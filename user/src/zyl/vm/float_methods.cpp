// The methods of floats, as Rust's f64 and f32 have them. A result is of the receiver's type: an f32's is rounded to
// one, and an untyped float's stays untyped.
#include <algorithm>
#include <bit>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/float_math.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

// An integer receiver, as `9.sqrt()` has, counts as an untyped float.
FloatType type_of(const V& number) {
    return number.is_float() ? number.float_type() : FloatType::Inferred;
}

bool is_single(const Call& call) {
    return type_of(call.self) == FloatType::F32;
}

V result(const Call& call, double value) {
    return V(value, type_of(call.self));
}

// A float argument of the receiver's type: an f32 and an f64 do not meet, as rustc will not let them.
Result<double> float_arg(const Call& call, size_t position = 0) {
    const double value = TRY(call.number_arg(position));
    TRY(shared_float_type(call.self, deref(call.arg(position))));
    return as_type(value, type_of(call.self));
}

template <double (*function)(double, bool)>
Result<V> of_one(const Call& call) {
    return result(call, function(as_f(call.self), is_single(call)));
}

template <double (*function)(double, double, bool)>
Result<V> of_two(const Call& call) {
    return result(call, function(as_f(call.self), TRY(float_arg(call)), is_single(call)));
}

template <double (*function)(double)>
Result<V> exact(const Call& call) {
    return result(call, function(as_f(call.self)));
}

Result<V> to_string(const Call& call) {
    return V(TRY(call.vm.show(call.self)));
}

Result<V> square_root(const Call& call) {
    return result(call, __builtin_sqrt(as_f(call.self))); // rounded once, and for an f32 once again, which is exact
}

// Rust's is the ratio of two rounded logarithms.
Result<V> log(const Call& call) {
    const bool single = is_single(call);
    return result(call, fmath::ln(as_f(call.self), single) / fmath::ln(TRY(float_arg(call)), single));
}

Result<V> powi(const Call& call) {
    const V& exponent = deref(call.arg());
    if (!exponent.is_int() || (exponent.int_type() != IntType::I32 && exponent.int_type() != IntType::Inferred) ||
        exponent.integer() < INT32_MIN || exponent.integer() > INT32_MAX)
        return call.wrong_kind(0, "i32");
    return result(call, fmath::powi(as_f(call.self), static_cast<int32_t>(exponent.integer()), is_single(call)));
}

// When neither is NaN, the smaller or the larger, and of two that compare equal (0.0 and -0.0) the receiver, as
// Rust's does; else the one that is a number.
Result<V> pick(const Call& call, bool larger) {
    const double self = as_f(call.self);
    const double other = TRY(float_arg(call));
    const bool keep = __builtin_isnan(other) || (larger ? self >= other : self <= other);
    return result(call, keep ? self : other);
}

Result<V> clamp(const Call& call) {
    const double low = TRY(float_arg(call, 0));
    const double high = TRY(float_arg(call, 1));
    if (!(low <= high))
        return panic("clamp: alt sınır üst sınırdan büyük ya da NaN");
    return result(call, std::clamp(as_f(call.self), low, high));
}

// As Rust works them out, with its constants: the f64 ones divided in double precision, the f32 ones in single.
Result<V> to_degrees(const Call& call) {
    constexpr double FACTOR = 180.0 / 3.141592653589793;
    return result(call, as_f(call.self) * (is_single(call) ? double(float(FACTOR)) : FACTOR));
}

Result<V> to_radians(const Call& call) {
    constexpr double FACTOR = 3.141592653589793 / 180.0;
    constexpr float SINGLE_FACTOR = 3.14159265f / 180.0f;
    return result(call, as_f(call.self) * (is_single(call) ? double(SINGLE_FACTOR) : FACTOR));
}

// NaN for NaN, and otherwise the sign: zeros have one too.
Result<V> signum(const Call& call) {
    const double self = as_f(call.self);
    return result(call, __builtin_isnan(self) ? self : __builtin_copysign(1.0, self));
}

Result<V> rem_euclid(const Call& call) {
    const double divisor = TRY(float_arg(call));
    const double rest = as_f(result(call, fmath::remainder(as_f(call.self), divisor)));
    return result(call, rest < 0 ? rest + __builtin_fabs(divisor) : rest);
}

Result<V> div_euclid(const Call& call) {
    const double self = as_f(call.self);
    const double divisor = TRY(float_arg(call));
    const double quotient = fmath::trunc(as_f(result(call, self / divisor)));
    if (fmath::remainder(self, divisor) < 0)
        return result(call, divisor > 0 ? quotient - 1 : quotient + 1);
    return result(call, quotient);
}

// The order of the bits, in which -NaN < -inf < -0 < +0 < inf < NaN.
Result<V> total_cmp(const Call& call) {
    const auto key = [](double value) {
        auto bits = std::bit_cast<int64_t>(value);
        return bits ^ static_cast<int64_t>(static_cast<uint64_t>(bits >> 63) >> 1);
    };
    const V& other = deref(call.arg());
    if (!other.is_float())
        return call.wrong_kind(0, "ondalık sayı");
    const int64_t left = key(as_f(call.self));
    const int64_t right = key(other.real());
    return ordering(left < right ? Order::Less : left > right ? Order::Greater : Order::Equal);
}

Result<V> sin_cos(const Call& call) {
    const bool single = is_single(call);
    return V::pair(result(call, fmath::sin(as_f(call.self), single)),
                   result(call, fmath::cos(as_f(call.self), single)));
}

constexpr Native FLOAT_METHODS[] = {
    {"abs", [](const Call& call) { return result(call, __builtin_fabs(as_f(call.self))); }},
    {"sqrt", square_root},
    {"cbrt", of_one<fmath::cbrt>},
    {"exp", of_one<fmath::exp>},
    {"exp2", of_one<fmath::exp2>},
    {"exp_m1", of_one<fmath::exp_m1>},
    {"ln", of_one<fmath::ln>},
    {"ln_1p", of_one<fmath::ln_1p>},
    {"log2", of_one<fmath::log2>},
    {"log10", of_one<fmath::log10>},
    {"log", log, 1},
    {"sin", of_one<fmath::sin>},
    {"cos", of_one<fmath::cos>},
    {"tan", of_one<fmath::tan>},
    {"sin_cos", sin_cos},
    {"asin", of_one<fmath::asin>},
    {"acos", of_one<fmath::acos>},
    {"atan", of_one<fmath::atan>},
    {"atan2", of_two<fmath::atan2>, 1},
    {"sinh", of_one<fmath::sinh>},
    {"cosh", of_one<fmath::cosh>},
    {"tanh", of_one<fmath::tanh>},
    {"powf", of_two<fmath::pow>, 1},
    {"powi", powi, 1},
    {"hypot", of_two<fmath::hypot>, 1},
    {"min", [](const Call& call) { return pick(call, false); }, 1},
    {"max", [](const Call& call) { return pick(call, true); }, 1},
    {"clamp", clamp, 2},
    {"floor", exact<fmath::floor>},
    {"ceil", exact<fmath::ceil>},
    {"round", exact<fmath::round>},
    {"trunc", exact<fmath::trunc>},
    {"fract", [](const Call& call) { return result(call, as_f(call.self) - fmath::trunc(as_f(call.self))); }},
    {"signum", signum},
    {"recip", [](const Call& call) { return result(call, 1 / as_f(call.self)); }},
    {"copysign",
     [](const Call& call) -> Result<V> {
         return result(call, __builtin_copysign(as_f(call.self), TRY(float_arg(call))));
     },
     1},
    {"rem_euclid", rem_euclid, 1},
    {"div_euclid", div_euclid, 1},
    {"is_nan", [](const Call& call) { return __builtin_isnan(as_f(call.self)) != 0; }},
    {"is_finite", [](const Call& call) { return __builtin_isfinite(as_f(call.self)) != 0; }},
    {"is_infinite", [](const Call& call) { return __builtin_isinf(as_f(call.self)) != 0; }},
    {"is_sign_positive", [](const Call& call) { return !__builtin_signbit(as_f(call.self)); }},
    {"is_sign_negative", [](const Call& call) { return __builtin_signbit(as_f(call.self)) != 0; }},
    {"to_degrees", to_degrees},
    {"to_radians", to_radians},
    {"to_string", to_string},
    {"total_cmp", total_cmp, 1},
    {"partial_cmp", partial_compare_method, 1},
};

// The untyped floats inside lists, arrays, tuples and variants become f32s, in place: the value is the one that
// the `let` has just made or been given.
Result<void> make_single(const V& value) {
    const Descent descent;
    TRY(descent.check());
    std::span<V> parts;
    if (value.is(V::List))
        parts = value.list().edit();
    else if (value.is(V::Tuple) || value.is(V::Enum))
        parts = value.fields();
    for (V& part : parts) {
        if (part.is_float() && part.float_type() == FloatType::Inferred)
            part = V(part.real(), FloatType::F32);
        else
            TRY(make_single(part));
    }
    return {};
}

} // namespace

V typed_like(const V& old, V value) {
    if (!old.is_float() || value.float_type() != FloatType::Inferred)
        return value;
    return V(value.real(), old.float_type());
}

// The end of the places of one part (`f32_places` of the compiler), which begin at `at`.
size_t places_end(std::string_view places, size_t at) {
    if (at >= places.size())
        return at;
    switch (places[at]) {
    case '(':
        for (++at; at < places.size() && places[at] != ')';)
            at = places_end(places, at);
        return at + 1;
    case '[': return places_end(places, at + 1) + 1;
    case '?': return places_end(places, at + 1);
    default: return at + 1;
    }
}

// The untyped floats where the places put f32s become f32s, in place; the others are left as they are.
Result<void> make_single_at(V& value, std::string_view places, size_t at) {
    const Descent descent;
    TRY(descent.check());
    if (at >= places.size())
        return {};
    const V& held = deref(value);
    switch (places[at]) {
    case 'f':
        if (value.is_float() && value.float_type() == FloatType::Inferred)
            value = V(value.real(), FloatType::F32);
        return {};
    case '(': {
        if (!held.is(V::Tuple))
            return {};
        size_t part = at + 1;
        for (V& each : held.fields()) {
            if (part >= places.size() || places[part] == ')')
                break;
            TRY(make_single_at(each, places, part));
            part = places_end(places, part);
        }
        return {};
    }
    case '[':
        if (held.is(V::List)) {
            for (V& each : held.list().edit())
                TRY(make_single_at(each, places, at + 1));
        }
        return {};
    case '?':
        if (held.is(V::Enum)) {
            for (V& each : held.fields())
                TRY(make_single_at(each, places, at + 1));
        }
        return {};
    default: return {};
    }
}

Result<V> f32_inside(const Call& call) {
    if (call.args.size() < 2) {
        TRY(make_single(deref(call.arg())));
        return call.arg();
    }
    V value = call.arg();
    const std::string places{deref(call.arg(1)).text()};
    TRY(make_single_at(value, places, 0));
    return value;
}

Natives float_methods() {
    return FLOAT_METHODS;
}

} // namespace kovra::zyl::vm
