#include "user/src/zyl/vm/integers.h"

#include <bit>
#include <utility>

#include "base/format.h"
#include "base/try.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;
constexpr std::string_view OVERFLOWED = "aritmetik taşma";

constexpr std::pair<std::string_view, IntType> NAMES[] = {
    {"i64", IntType::I64}, {"isize", IntType::Isize}, {"i128", IntType::I128}, {"i8", IntType::I8},
    {"i16", IntType::I16}, {"i32", IntType::I32},     {"u8", IntType::U8},     {"u16", IntType::U16},
    {"u32", IntType::U32}, {"u64", IntType::U64},     {"u128", IntType::U128}, {"usize", IntType::Usize},
};

constexpr IntLimits signed_limits(int bits) {
    return {-(Wide{1} << (bits - 1)), (Wide{1} << (bits - 1)) - 1, bits};
}

constexpr IntLimits unsigned_limits(int bits) {
    return {0, (Wide{1} << bits) - 1, bits};
}

// What a result that its type cannot hold becomes; `saturated` is the end of the range that it passed.
Result<V> out_of_range(Overflow overflow, Wide exact, Wide saturated, IntType type) {
    switch (overflow) {
    case Overflow::Checked: return none();
    case Overflow::Wrapping: return wrapped(exact, type);
    case Overflow::Saturating: return V(static_cast<uint64_t>(saturated), type);
    default: return panic(OVERFLOWED);
    }
}

Result<V> in_type(Overflow overflow, Wide exact, IntType type) {
    const IntLimits range = limits(type);
    if (exact < range.low || exact > range.high)
        return out_of_range(overflow, exact, exact < range.low ? range.low : range.high, type);
    V result(static_cast<uint64_t>(exact), type);
    return overflow == Overflow::Checked ? some(std::move(result)) : result;
}

// Every operand holds at most 64 bits and a sign, so magnitudes fit 64 bits and their products 128; these avoid the
// helpers that a runtime would need for signed 128-bit arithmetic.
uint64_t magnitude(Wide value) {
    return static_cast<uint64_t>(value < 0 ? -value : value);
}

Wide with_sign(Unsigned size, bool negative) {
    return negative ? -static_cast<Wide>(size) : static_cast<Wide>(size);
}

// False when the product passes 128 bits, which only two unsigned 64-bit numbers can make it do.
bool multiply(Wide a, Wide b, Wide& product) {
    const Unsigned size = static_cast<Unsigned>(magnitude(a)) * magnitude(b);
    product = with_sign(size, (a < 0) != (b < 0));
    return size >> 127 == 0;
}

// Division toward zero; the remainder takes the dividend's sign.
Wide divide(Wide a, Wide b, bool remainder) {
    if (remainder)
        return with_sign(magnitude(a) % magnitude(b), a < 0);
    return with_sign(magnitude(a) / magnitude(b), (a < 0) != (b < 0));
}

} // namespace

std::unexpected<Trap> untyped_past_i32() {
    return panic("aritmetik taşma: türü izlenmeyen tamsayılar i32 sınırını aşıyor, ki Rust'ta i32 olsalardı taşardı; "
                 "türünü yazın");
}

IntLimits limits(IntType type) {
    switch (type) {
    case IntType::I8: return signed_limits(8);
    case IntType::I16: return signed_limits(16);
    case IntType::I32: return signed_limits(32);
    case IntType::U8: return unsigned_limits(8);
    case IntType::U16: return unsigned_limits(16);
    case IntType::U32: return unsigned_limits(32);
    case IntType::I128: return {static_cast<Wide>(Unsigned{1} << 127), static_cast<Wide>(~Unsigned{0} >> 1), 128};
    case IntType::U128: return {0, -1, 128};
    case IntType::U64:
    case IntType::Usize: return unsigned_limits(64);
    default: return signed_limits(64);
    }
}

std::optional<IntType> int_type_named(std::string_view name) {
    for (const auto& [known, type] : NAMES) {
        if (known == name)
            return type;
    }
    return std::nullopt;
}

// An untyped integer acts as an i64, and is named as one.
std::string_view int_type_name(IntType type) {
    for (const auto& [name, known] : NAMES) {
        if (known == type)
            return name;
    }
    return "i64";
}

bool fits(Wide bits, bool below_zero, IntType type) {
    if (type == IntType::U128)
        return !below_zero;
    if (type == IntType::I128)
        return below_zero == (bits < 0);
    // The bits are the value while their top bit agrees with the sign.
    const IntLimits range = limits(type);
    return below_zero ? bits < 0 && bits >= range.low : bits >= 0 && bits <= range.high;
}

V integer_of(Wide bits, IntType type) {
    const bool narrow =
        type == IntType::U128 ? static_cast<Unsigned>(bits) >> 64 == 0 : bits == static_cast<int64_t>(bits);
    if (is_wide_type(type) && !narrow) [[unlikely]]
        return V::wide_integer(bits, type);
    return V(static_cast<uint64_t>(bits), type);
}

V wrapped(Wide value, IntType type) {
    if (is_wide_type(type))
        return integer_of(value, type);
    const int bits = limits(type).bits;
    const Unsigned mask = (Unsigned{1} << bits) - 1;
    Unsigned low = static_cast<Unsigned>(value) & mask;
    if (is_signed(type) && (low >> (bits - 1)) != 0)
        low |= ~mask;
    return V(static_cast<uint64_t>(low), type);
}

Unsigned bits_of_type(const V& integer) {
    const int bits = limits(integer.int_type()).bits;
    const auto all = static_cast<Unsigned>(wide(integer));
    return bits == 128 ? all : all & ((Unsigned{1} << bits) - 1);
}

void append_bits(std::string& out, Unsigned bits, unsigned radix) {
    char digits[128];
    size_t count = 0;
    do {
        digits[count++] = "0123456789abcdef"[static_cast<unsigned>(bits % radix)];
        bits /= radix;
    } while (bits != 0);
    while (count > 0)
        out += digits[--count];
}

void append_integer(std::string& out, const V& integer) {
    const Wide bits = wide(integer);
    const bool below_zero = negative(integer);
    if (below_zero)
        out += '-';
    append_bits(out, below_zero ? -static_cast<Unsigned>(bits) : static_cast<Unsigned>(bits), 10);
}

// Rounded once, as Rust's `as` rounds: the top 64 bits, with any bit below them kept as a sticky last bit, round in
// one conversion of the processor, and scaling by a power of two is exact.
double integer_as_float(const V& integer, bool single) {
    const bool below_zero = negative(integer);
    Unsigned size = static_cast<Unsigned>(wide(integer));
    if (below_zero)
        size = -size;
    int shift = 0;
    if (size >> 64 != 0) {
        shift = 64 - std::countl_zero(static_cast<uint64_t>(size >> 64));
        const bool sticky = (size & ((Unsigned{1} << shift) - 1)) != 0;
        size = size >> shift | sticky;
    }
    const auto top = static_cast<uint64_t>(size);
    double result = single ? static_cast<double>(static_cast<float>(top)) : static_cast<double>(top);
    result *= std::bit_cast<double>(static_cast<uint64_t>(1023 + shift) << 52);
    return below_zero ? -result : result;
}

V float_as_wide(double real, IntType type) {
    const bool is_signed_type = type == IntType::I128;
    const double limit = is_signed_type ? 0x1p127 : 0x1p128;
    if (__builtin_isnan(real) || (!is_signed_type && real <= 0))
        return V(uint64_t{0}, type);
    if (real >= limit)
        return integer_of(limits(type).high, type);
    if (real <= -limit)
        return integer_of(limits(type).low, type);
    // The whole part of the magnitude, from the bits of the double: 53 of them, scaled by the exponent.
    const uint64_t bits = std::bit_cast<uint64_t>(real < 0 ? -real : real);
    const int exponent = static_cast<int>(bits >> 52 & 0x7FF) - 1075;
    const Unsigned mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    Unsigned size = 0;
    if (bits >> 52 != 0) // not a subnormal, which is below 1
        size = exponent >= 0 ? mantissa << exponent : exponent > -64 ? mantissa >> -exponent : 0;
    return integer_of(static_cast<Wide>(real < 0 ? -size : size), type);
}

namespace {

// What an i128 or u128 result that overflowed becomes.
Result<V> wide_overflow(Overflow overflow, Unsigned wrapped_bits, Unsigned saturated, IntType type) {
    switch (overflow) {
    case Overflow::Checked: return none();
    case Overflow::Wrapping: return integer_of(static_cast<Wide>(wrapped_bits), type);
    case Overflow::Saturating: return integer_of(static_cast<Wide>(saturated), type);
    default: return panic(OVERFLOWED);
    }
}

Result<V> wide_result(Overflow overflow, Unsigned bits, IntType type) {
    V result = integer_of(static_cast<Wide>(bits), type);
    return overflow == Overflow::Checked ? some(std::move(result)) : result;
}

// False when the product of two magnitudes passes 128 bits; `product` holds its low bits either way.
bool multiply_sizes(Unsigned a, Unsigned b, Unsigned& product) {
    product = a * b;
    const auto a_high = static_cast<uint64_t>(a >> 64);
    const auto b_high = static_cast<uint64_t>(b >> 64);
    if (a_high != 0 && b_high != 0)
        return false;
    const Unsigned low = static_cast<Unsigned>(static_cast<uint64_t>(a)) * static_cast<uint64_t>(b);
    const Unsigned cross = static_cast<Unsigned>(a_high) * static_cast<uint64_t>(b) +
                           static_cast<Unsigned>(b_high) * static_cast<uint64_t>(a);
    return cross >> 64 == 0 && low + (cross << 64) >= low;
}

// The ends of an i128 or a u128, as bits.
struct WideRange {
    bool is_signed;
    Unsigned low;
    Unsigned high;

    explicit WideRange(IntType type)
        : is_signed(type == IntType::I128), low(is_signed ? Unsigned{1} << 127 : 0),
          high(is_signed ? (Unsigned{1} << 127) - 1 : ~Unsigned{0}) {}

    bool below_zero(Unsigned bits) const { return is_signed && bits >> 127 != 0; }
    Unsigned size(Unsigned bits) const { return below_zero(bits) ? -bits : bits; }
};

// The product in the type's range, or true for one that leaves it.
bool multiply_in(const WideRange& range, Unsigned a, Unsigned b, Unsigned& product) {
    const bool below_zero = range.below_zero(a) != range.below_zero(b);
    Unsigned size;
    const bool exact = multiply_sizes(range.size(a), range.size(b), size);
    product = a * b;
    return !exact || size > (below_zero ? Unsigned{0} - range.low : range.high);
}

// An operand of an i128 or u128 operation: one of another type, an untyped literal, must lie in the range.
Result<Unsigned> operand_in(const V& operand, IntType type) {
    if (!fits(wide(operand), negative(operand), type))
        return panic(base::format("aritmetik taşma: {} türüne sığmıyor", int_type_name(type)));
    return static_cast<Unsigned>(wide(operand));
}

Result<V> wide_binary(Operator op, const V& left, const V& right, IntType type, Overflow overflow) {
    const WideRange range(type);
    const Unsigned a = TRY(operand_in(left, type));
    if (op == Operator::ShiftLeft || op == Operator::ShiftRight) {
        const bool too_far = negative(right) || static_cast<Unsigned>(wide(right)) >= 128;
        if (too_far && overflow != Overflow::Wrapping)
            return overflow == Overflow::Checked ? Result<V>(none()) : panic(OVERFLOWED);
        const int amount = static_cast<int>(wide(right) & 127);
        if (op == Operator::ShiftLeft)
            return wide_result(overflow, a << amount, type);
        return wide_result(overflow,
                           range.is_signed ? static_cast<Unsigned>(static_cast<Wide>(a) >> amount) : a >> amount, type);
    }

    const Unsigned b = TRY(operand_in(right, type));
    Unsigned result = 0;
    bool passed = false;
    Unsigned saturated = range.high;
    switch (op) {
    case Operator::Add:
        result = a + b;
        passed = range.is_signed ? ((a ^ result) & (b ^ result)) >> 127 != 0 : result < a;
        saturated = range.below_zero(b) ? range.low : range.high;
        break;
    case Operator::Subtract:
        result = a - b;
        passed = range.is_signed ? ((a ^ b) & (a ^ result)) >> 127 != 0 : a < b;
        saturated = !range.is_signed ? 0 : range.below_zero(b) ? range.high : range.low;
        break;
    case Operator::Multiply:
        passed = multiply_in(range, a, b, result);
        saturated = range.below_zero(a) != range.below_zero(b) ? range.low : range.high;
        break;
    case Operator::Divide:
    case Operator::Remainder: {
        // The smallest i128 by -1 is the one quotient past the range; its remainder, 0, overflows with it.
        if (range.is_signed && a == range.low && b == ~Unsigned{0}) {
            passed = true;
            result = op == Operator::Divide ? range.low : 0;
            break;
        }
        const Unsigned size = op == Operator::Divide ? range.size(a) / range.size(b) : range.size(a) % range.size(b);
        const bool below_zero =
            op == Operator::Divide ? range.below_zero(a) != range.below_zero(b) : range.below_zero(a);
        result = below_zero ? -size : size;
        break;
    }
    case Operator::BitAnd: result = a & b; break;
    case Operator::BitOr: result = a | b; break;
    case Operator::BitXor: result = a ^ b; break;
    default: return panic(OVERFLOWED);
    }
    if (passed)
        return wide_overflow(overflow, result, saturated, type);
    return wide_result(overflow, result, type);
}

Result<V> wide_pow(const V& base, uint32_t exponent, Overflow overflow) {
    const IntType type = base.int_type();
    const WideRange range(type);
    const auto start = static_cast<Unsigned>(wide(base));
    // A square is worked out only when a later bit of the exponent takes it, so one that leaves the range means
    // that the power does too.
    Unsigned power = 1;
    Unsigned square = start;
    bool passed = false;
    for (uint32_t left = exponent; left > 0; left /= 2) {
        if (left % 2 == 1)
            passed = multiply_in(range, power, square, power) || passed;
        if (left > 1)
            passed = multiply_in(range, square, square, square) || passed;
    }
    if (!passed)
        return wide_result(overflow, power, type);
    const bool below_zero = range.below_zero(start) && exponent % 2 == 1;
    return wide_overflow(overflow, power, below_zero ? range.low : range.high, type);
}

} // namespace

std::unexpected<Trap> mixed_types(const V& left, const V& right) {
    return panic(base::format("{} ile {} bir işlemde karışmaz: birini 'as' ile çevirin", int_type_name(left.int_type()),
                              int_type_name(right.int_type())));
}

Result<V> integer_binary(Operator op, const V& left, const V& right, Overflow overflow) {
    const bool shifts = op == Operator::ShiftLeft || op == Operator::ShiftRight;
    if (!shifts)
        TRY(check_mixed(left, right));
    const IntType type = shifts ? left.int_type() : result_type(left, right);
    const IntLimits range = limits(type);
    const Wide a = wide(left);
    const Wide b = wide(right);

    if ((op == Operator::Divide || op == Operator::Remainder) && b == 0) {
        if (overflow == Overflow::Checked)
            return none();
        return panic(op == Operator::Divide ? "sıfıra bölme" : "sıfıra göre kalan");
    }
    if (is_wide_type(type))
        return wide_binary(op, left, right, type, overflow);
    if (shifts && (b < 0 || b >= range.bits) && overflow != Overflow::Wrapping) {
        if (overflow == Overflow::Checked)
            return none();
        return panic(OVERFLOWED);
    }
    const int amount = static_cast<int>(b & (range.bits - 1));
    // What a shift gives is of the type of what it shifts, whatever the type of the count.
    const bool untyped = left.is_inferred_int() && (shifts || right.is_inferred_int()) &&
                         overflow == Overflow::Panic && in_i32(static_cast<int64_t>(a)) &&
                         in_i32(static_cast<int64_t>(b));
    if (untyped && op == Operator::ShiftLeft && !in_i32(static_cast<int64_t>(a << amount)))
        return untyped_past_i32();

    Wide exact = 0;
    switch (op) {
    case Operator::Add: exact = a + b; break;
    case Operator::Subtract: exact = a - b; break;
    case Operator::Multiply:
        // Only two unsigned 64-bit numbers can pass 128 bits; the low bits of the product are still right.
        if (!multiply(a, b, exact))
            return out_of_range(overflow, static_cast<Wide>(static_cast<Unsigned>(a) * static_cast<Unsigned>(b)),
                                range.high, type);
        break;
    case Operator::Divide: exact = divide(a, b, false); break;
    case Operator::Remainder:
        if (b == -1 && a == range.low && range.low < 0)
            return out_of_range(overflow, 0, 0, type);
        exact = divide(a, b, true);
        break;
    case Operator::BitAnd: return wrapped(a & b, type);
    case Operator::BitOr: return wrapped(a | b, type);
    case Operator::BitXor: return wrapped(a ^ b, type);
    case Operator::ShiftLeft: {
        V shifted = wrapped(static_cast<Wide>(static_cast<Unsigned>(a) << amount), type);
        return overflow == Overflow::Checked ? some(std::move(shifted)) : shifted;
    }
    case Operator::ShiftRight: {
        V shifted(static_cast<uint64_t>(a >> amount), type);
        return overflow == Overflow::Checked ? some(std::move(shifted)) : shifted;
    }
    default: return panic(OVERFLOWED);
    }
    if (untyped && (exact < INT32_MIN || exact > INT32_MAX))
        return untyped_past_i32();
    return in_type(overflow, exact, type);
}

Result<V> integer_negate(const V& operand, Overflow overflow) {
    const IntType type = operand.int_type();
    if (is_wide_type(type)) {
        const WideRange range(type);
        const auto bits = static_cast<Unsigned>(wide(operand));
        const bool passed = range.is_signed ? bits == range.low : bits != 0;
        if (passed)
            return wide_overflow(overflow, -bits, range.is_signed ? range.high : 0, type);
        return wide_result(overflow, -bits, type);
    }
    return in_type(overflow, -wide(operand), type);
}

Result<V> integer_pow(const V& base, int64_t exponent, Overflow overflow) {
    if (exponent < 0 || exponent > UINT32_MAX)
        return panic(base::format("pow: üs 0 ile {} arasında olmalı, {} verildi", UINT32_MAX, exponent));
    const IntType type = base.int_type();
    if (is_wide_type(type))
        return wide_pow(base, static_cast<uint32_t>(exponent), overflow);
    const IntLimits range = limits(type);
    // The exact power while it stays in the range, and its low bits always. Once a square leaves 128 bits, the power
    // that it goes into can only be larger.
    Wide power = 1;
    Wide square = wide(base);
    Unsigned low_power = 1;
    Unsigned low_square = static_cast<Unsigned>(square);
    bool passed = false;
    for (auto left = static_cast<uint32_t>(exponent); left > 0; left /= 2) {
        if (left % 2 == 1) {
            low_power *= low_square;
            passed = passed || !multiply(power, square, power) || power < range.low || power > range.high;
        }
        if (left > 1) {
            low_square *= low_square;
            passed = passed || !multiply(square, square, square) || (square >> 64) != 0;
        }
    }
    if (type == IntType::Inferred && overflow == Overflow::Panic && in_i32(base.integer()) &&
        (passed || !in_i32(static_cast<int64_t>(power))))
        return untyped_past_i32();
    if (!passed)
        return in_type(overflow, power, type);
    const bool negative = wide(base) < 0 && exponent % 2 == 1;
    return out_of_range(overflow, static_cast<Wide>(low_power), negative ? range.low : range.high, type);
}

V integer_invert(const V& operand) {
    return wrapped(~wide(operand), operand.int_type());
}

// Numbers below zero come first; among those on one side of zero the bits are in the order of the values. Those in
// the value itself are all exact in 128 signed bits.
Order integer_order(const V& left, const V& right) {
    if (left.is_int() && right.is_int()) [[likely]] {
        const Wide a = wide(left);
        const Wide b = wide(right);
        return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
    }
    const bool left_below = negative(left);
    const bool right_below = negative(right);
    if (left_below != right_below)
        return left_below ? Order::Less : Order::Greater;
    const auto a = static_cast<Unsigned>(wide(left));
    const auto b = static_cast<Unsigned>(wide(right));
    return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
}

Result<V> adopt(const V& value, IntType type) {
    if (!value.is_integer() || value.int_type() == type)
        return value;
    if (!fits(wide(value), negative(value), type))
        return panic(base::format("aritmetik taşma: {} türüne sığmıyor", int_type_name(type)));
    return integer_of(wide(value), type);
}

} // namespace kovra::zyl::vm
