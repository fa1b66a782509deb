// The methods of integers. Those of floats are in float_methods.cpp.
#include <algorithm>
#include <bit>

#include "base/ascii.h"
#include "base/float.h"
#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;
namespace ascii = base::ascii;

constexpr std::string_view BAD_BOUNDS = "clamp: alt sınır üst sınırdan büyük";

Result<V> to_string(const Call& call) {
    return V(TRY(call.vm.show(call.self)));
}

// A method of floats that an integer answers too, taking itself as an untyped float.
Result<V> as_float(const Call& call) {
    return find_native(float_methods(), call.name)->run({call.vm, V(as_f(call.self)), call.args, call.hint, call.name});
}

// An integer argument as it was passed, so that it keeps its type; a character counts as its code.
Result<V> integer_arg(const Call& call, size_t position = 0) {
    const V& argument = deref(call.arg(position));
    if (argument.is_integer())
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
    if (!negative(call.self))
        return overflow == Overflow::Checked ? some(call.self) : call.self;
    return integer_negate(call.self, overflow);
}

// `min`, `max` and `clamp` give one of the integers they were given, in the type that they share, as Rust's `Ord`
// methods take and give one type: whichever wins, an untyped one takes the type of a typed one.
Result<V> pick(const Call& call, bool larger) {
    const V argument = TRY(integer_arg(call));
    TRY(check_mixed(call.self, argument));
    const V& chosen = (integer_order(argument, call.self) == Order::Greater) == larger ? argument : call.self;
    return adopt(chosen, result_type(call.self, argument));
}

Result<V> clamp_integer(const Call& call) {
    const V low = TRY(integer_arg(call, 0));
    const V high = TRY(integer_arg(call, 1));
    TRY(check_mixed(call.self, low));
    TRY(check_mixed(call.self, high));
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
    if (!negative(remainder))
        return remainder;
    return integer_binary(negative(divisor) ? Operator::Subtract : Operator::Add, remainder, divisor);
}

Result<V> div_euclid(const Call& call) {
    const V divisor = TRY(integer_arg(call));
    const V quotient = TRY(integer_binary(Operator::Divide, call.self, divisor));
    if (!negative(TRY(integer_binary(Operator::Remainder, call.self, divisor))))
        return quotient;
    return integer_binary(negative(divisor) ? Operator::Add : Operator::Subtract, quotient, V(1));
}

// The bits of the receiver's type, and how many there are.
Unsigned bits(const Call& call) {
    return bits_of_type(call.self);
}

int width(const Call& call) {
    return limits(call.self.int_type()).bits;
}

V count(int number) {
    return V(static_cast<uint64_t>(number), IntType::U32);
}

int ones(Unsigned bits) {
    return std::popcount(static_cast<uint64_t>(bits)) + std::popcount(static_cast<uint64_t>(bits >> 64));
}

int leading_zeros(Unsigned bits) {
    const auto high = static_cast<uint64_t>(bits >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(bits));
}

int trailing_zeros(Unsigned bits) {
    const auto low = static_cast<uint64_t>(bits);
    return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(bits >> 64));
}

// The bytes of the receiver's type in the other order.
Result<V> swap_bytes(const Call& call) {
    const Unsigned all = bits(call);
    const Unsigned swapped = static_cast<Unsigned>(__builtin_bswap64(static_cast<uint64_t>(all))) << 64 |
                             __builtin_bswap64(static_cast<uint64_t>(all >> 64));
    return wrapped(static_cast<Wide>(swapped >> (128 - width(call))), call.self.int_type());
}

Result<V> signum(const Call& call) {
    return wrapped(negative(call.self) ? -1 : wide(call.self) != 0, call.self.int_type());
}

// The unsigned type of the same width, which `abs_diff` gives.
IntType unsigned_of(IntType type) {
    switch (type) {
    case IntType::I8: return IntType::U8;
    case IntType::I16: return IntType::U16;
    case IntType::I32: return IntType::U32;
    case IntType::I64: return IntType::U64;
    case IntType::I128: return IntType::U128;
    case IntType::Isize: return IntType::Usize;
    default: return type;
    }
}

// The distance of two integers of one type, which always fits the unsigned type of its width: the difference of
// their bits, taken modulo 2^128, is exact.
Result<V> abs_diff(const Call& call) {
    const V other = TRY(integer_arg(call));
    TRY(check_mixed(call.self, other));
    const IntType type = result_type(call.self, other);
    const bool ascending = integer_order(call.self, other) == Order::Less;
    const V& high = ascending ? other : call.self;
    const V& low = ascending ? call.self : other;
    const Unsigned distance = static_cast<Unsigned>(wide(high)) - static_cast<Unsigned>(wide(low));
    if (type == IntType::Inferred && distance > static_cast<Unsigned>(INT64_MAX))
        return panic("aritmetik taşma");
    return integer_of(static_cast<Wide>(distance), unsigned_of(type));
}

// The bits of the receiver's type turned round by the count, which is taken modulo the width.
template <bool left>
Result<V> rotate(const Call& call) {
    const int count = static_cast<int>(static_cast<uint64_t>(TRY(call.int_arg())) % width(call));
    const int shift = left ? count : (width(call) - count) % width(call);
    const Unsigned all = bits(call);
    const Unsigned mask = width(call) == 128 ? ~Unsigned{0} : (Unsigned{1} << width(call)) - 1;
    const Unsigned turned = shift == 0 ? all : ((all << shift) | (all >> (width(call) - shift))) & mask;
    return wrapped(static_cast<Wide>(turned), call.self.int_type());
}

// The largest integer whose square is at most the receiver; a negative one has none.
Result<V> isqrt(const Call& call) {
    if (negative(call.self))
        return panic("isqrt: negatif sayının karekökü yok");
    // Digit by digit in base 4, which never overflows.
    Unsigned rest = static_cast<Unsigned>(wide(call.self));
    Unsigned root = 0;
    Unsigned bit = Unsigned{1} << 126;
    while (bit > rest)
        bit >>= 2;
    for (; bit != 0; bit >>= 2) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return integer_of(static_cast<Wide>(root), call.self.int_type());
}

// The integer logarithm in a base, a `u32`; the receiver must be positive and the base at least 2.
Result<V> integer_log(const Call& call, Unsigned base) {
    if (negative(call.self) || wide(call.self) == 0)
        return panic("tamsayı logaritması pozitif bir sayı ister");
    if (base < 2)
        return panic("tamsayı logaritmasının tabanı en az 2 olmalı");
    auto rest = static_cast<Unsigned>(wide(call.self));
    int exponent = 0;
    for (; rest >= base; rest /= base)
        ++exponent;
    return count(exponent);
}

Result<V> ilog(const Call& call) {
    const V base = TRY(integer_arg(call));
    TRY(check_mixed(call.self, base));
    if (negative(base))
        return panic("tamsayı logaritmasının tabanı en az 2 olmalı");
    return integer_log(call, static_cast<Unsigned>(wide(base)));
}

// The ASCII classes and case of a byte, which Rust gives `u8` alone; an integer that no type names yet is taken for
// one, and an integer of another type stops, as rustc refuses the call.
Result<uint8_t> ascii_byte(const Call& call) {
    const IntType type = call.self.int_type();
    if (type != IntType::U8 && type != IntType::Inferred)
        return panic(base::format("'{}' yalnız u8 üzerinde var", call.name));
    return static_cast<uint8_t>(call.self.integer());
}

template <auto test>
Result<V> byte_class(const Call& call) {
    return V(test(TRY(ascii_byte(call))));
}

template <auto change>
Result<V> byte_case(const Call& call) {
    return V(uint64_t{change(TRY(ascii_byte(call)))}, IntType::U8);
}

Result<V> byte_equals_ignoring_case(const Call& call) {
    const V& other = deref(call.arg());
    const uint8_t mine = TRY(ascii_byte(call));
    return V(other.is_int() && ascii::to_lower(static_cast<uint8_t>(other.integer())) == ascii::to_lower(mine));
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
    {"signum", signum},
    {"is_positive", [](const Call& call) { return !negative(call.self) && wide(call.self) != 0; }},
    {"is_negative", [](const Call& call) { return negative(call.self); }},
    {"is_power_of_two", [](const Call& call) { return !negative(call.self) && ones(bits(call)) == 1; }},
    {"count_ones", [](const Call& call) { return count(ones(bits(call))); }},
    {"count_zeros", [](const Call& call) { return count(width(call) - ones(bits(call))); }},
    {"leading_zeros", [](const Call& call) { return count(leading_zeros(bits(call)) - (128 - width(call))); }},
    {"trailing_zeros", [](const Call& call) { return count(std::min(trailing_zeros(bits(call)), width(call))); }},
    {"swap_bytes", swap_bytes},
    {"abs_diff", abs_diff, 1},
    {"rotate_left", rotate<true>, 1},
    {"rotate_right", rotate<false>, 1},
    {"isqrt", isqrt},
    {"ilog2", [](const Call& call) { return integer_log(call, 2); }},
    {"ilog10", [](const Call& call) { return integer_log(call, 10); }},
    {"ilog", ilog, 1},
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
    {"partial_cmp", partial_compare_method, 1},
    {"sqrt powf powi ceil floor round", as_float},
    {"is_ascii", byte_class<[](uint8_t byte) { return byte < 0x80; }>},
    {"is_ascii_digit", byte_class<ascii::is_digit>},
    {"is_ascii_alphabetic", byte_class<ascii::is_alpha>},
    {"is_ascii_alphanumeric", byte_class<ascii::is_alphanumeric>},
    {"is_ascii_uppercase", byte_class<ascii::is_upper>},
    {"is_ascii_lowercase", byte_class<ascii::is_lower>},
    {"is_ascii_punctuation", byte_class<ascii::is_punctuation>},
    {"is_ascii_graphic", byte_class<ascii::is_graphic>},
    {"is_ascii_whitespace", byte_class<ascii::is_whitespace>},
    {"is_ascii_control", byte_class<ascii::is_control>},
    {"is_ascii_hexdigit", byte_class<ascii::is_hexdigit>},
    {"to_ascii_uppercase", byte_case<ascii::to_upper<uint8_t>>},
    {"to_ascii_lowercase", byte_case<ascii::to_lower<uint8_t>>},
    {"eq_ignore_ascii_case", byte_equals_ignoring_case, 1},
};

} // namespace

Natives integer_methods() {
    return INTEGER_METHODS;
}

} // namespace kovra::zyl::vm
