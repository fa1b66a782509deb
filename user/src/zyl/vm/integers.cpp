#include "user/src/zyl/vm/integers.h"

#include <utility>

#include "base/format.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;
using Unsigned = unsigned __int128;

constexpr std::string_view OVERFLOWED = "aritmetik taşma";

constexpr std::pair<std::string_view, IntType> NAMES[] = {
    {"i64", IntType::Inferred}, {"isize", IntType::Inferred}, {"i128", IntType::Inferred}, {"i8", IntType::I8},
    {"i16", IntType::I16},      {"i32", IntType::I32},        {"u8", IntType::U8},         {"u16", IntType::U16},
    {"u32", IntType::U32},      {"u64", IntType::U64},        {"u128", IntType::U128},     {"usize", IntType::Usize},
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

IntLimits limits(IntType type) {
    switch (type) {
    case IntType::I8: return signed_limits(8);
    case IntType::I16: return signed_limits(16);
    case IntType::I32: return signed_limits(32);
    case IntType::U8: return unsigned_limits(8);
    case IntType::U16: return unsigned_limits(16);
    case IntType::U32: return unsigned_limits(32);
    case IntType::U64:
    case IntType::U128:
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

std::string_view int_type_name(IntType type) {
    for (const auto& [name, known] : NAMES) {
        if (known == type)
            return name;
    }
    return "i64";
}

V wrapped(Wide value, IntType type) {
    const int bits = limits(type).bits;
    const Unsigned mask = (Unsigned{1} << bits) - 1;
    Unsigned low = static_cast<Unsigned>(value) & mask;
    const bool is_signed = limits(type).low < 0;
    if (is_signed && (low >> (bits - 1)) != 0)
        low |= ~mask;
    return V(static_cast<uint64_t>(low), type);
}

uint64_t bits_of_type(const V& integer) {
    const int bits = limits(integer.int_type()).bits;
    return bits == 64 ? integer.integer() : integer.integer() & ((uint64_t{1} << bits) - 1);
}

Result<V> integer_binary(Operator op, const V& left, const V& right, Overflow overflow) {
    const bool shifts = op == Operator::ShiftLeft || op == Operator::ShiftRight;
    const IntType type = shifts ? left.int_type() : result_type(left, right);
    const IntLimits range = limits(type);
    const Wide a = wide(left);
    const Wide b = wide(right);

    if ((op == Operator::Divide || op == Operator::Remainder) && b == 0) {
        if (overflow == Overflow::Checked)
            return none();
        return panic(op == Operator::Divide ? "sıfıra bölme" : "sıfıra göre kalan");
    }
    if (shifts && (b < 0 || b >= range.bits) && overflow != Overflow::Wrapping) {
        if (overflow == Overflow::Checked)
            return none();
        return panic(OVERFLOWED);
    }
    const int amount = static_cast<int>(b & (range.bits - 1));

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
    return in_type(overflow, exact, type);
}

Result<V> integer_negate(const V& operand, Overflow overflow) {
    return in_type(overflow, -wide(operand), operand.int_type());
}

Result<V> integer_pow(const V& base, int64_t exponent, Overflow overflow) {
    if (exponent < 0 || exponent > UINT32_MAX)
        return panic(base::format("pow: üs 0 ile {} arasında olmalı, {} verildi", UINT32_MAX, exponent));
    const IntType type = base.int_type();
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
    if (!passed)
        return in_type(overflow, power, type);
    const bool negative = wide(base) < 0 && exponent % 2 == 1;
    return out_of_range(overflow, static_cast<Wide>(low_power), negative ? range.low : range.high, type);
}

V integer_invert(const V& operand) {
    return wrapped(~wide(operand), operand.int_type());
}

Order integer_order(const V& left, const V& right) {
    const Wide a = wide(left);
    const Wide b = wide(right);
    return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
}

Result<V> adopt(const V& value, IntType type) {
    if (!value.is_int() || value.int_type() == type)
        return value;
    if (!fits(wide(value), type))
        return panic(base::format("aritmetik taşma: {} türüne sığmıyor", int_type_name(type)));
    return V(static_cast<uint64_t>(wide(value)), type);
}

} // namespace kovra::zyl::vm
