// Integers of Rust's types: their ranges, arithmetic that overflows as Rust's does, and conversions between them.
// Every result is worked out exactly in 128 bits and then held against the range of its type.
#pragma once

#include <optional>
#include <string_view>

#include "user/src/zyl/code.h"
#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

struct IntLimits {
    Wide low;
    Wide high;
    int bits;
};

IntLimits limits(IntType type);
std::optional<IntType> int_type_named(std::string_view name);
std::string_view int_type_name(IntType type);

// The value of an Int, a Char or a Bool.
inline Wide wide(const V& integer) {
    if (integer.is_int() && is_unsigned_wide(integer.int_type()))
        return static_cast<uint64_t>(integer.integer());
    return integer.integer();
}

inline bool fits(Wide value, IntType type) {
    const IntLimits range = limits(type);
    return value >= range.low && value <= range.high;
}

// The value reduced to the bits of the type, as `as` and the wrapping methods reduce it.
V wrapped(Wide value, IntType type);

// The bits of an integer as wide as its type, zero-extended: what `{:x}` and `{:b}` show.
uint64_t bits_of_type(const V& integer);

// The type of a result: that of the typed side, or of the left when both have one.
inline IntType result_type(const V& left, const V& right) {
    return left.int_type() != IntType::Inferred ? left.int_type() : right.int_type();
}

// Whether a result in 64 bits lies in the type's range, for a result that is not negative or for a signed type.
[[gnu::always_inline]] inline bool fits_quickly(int64_t value, IntType type) {
    static constexpr int64_t HIGHEST[] = {INT64_MAX,  INT8_MAX,   INT16_MAX, INT32_MAX, UINT8_MAX,
                                          UINT16_MAX, UINT32_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    static constexpr int64_t LOWEST[] = {INT64_MIN, INT8_MIN, INT16_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0};
    const auto index = std::to_underlying(type);
    return value >= LOWEST[index] && value <= HIGHEST[index];
}

// What happens to a result that its type cannot hold.
enum class Overflow : uint8_t {
    Panic,      // the operators
    Checked,    // `None`, and `None` for a zero divisor too
    Wrapping,   // the low bits
    Saturating, // the nearest end of the range
};

// Both operands are Ints. A checked operation gives an Option.
Result<V> integer_binary(code::Operator op, const V& left, const V& right, Overflow overflow = Overflow::Panic);
Result<V> integer_negate(const V& operand, Overflow overflow = Overflow::Panic);
Result<V> integer_pow(const V& base, int64_t exponent, Overflow overflow = Overflow::Panic);
V integer_invert(const V& operand);

Order integer_order(const V& left, const V& right);

// An integer that a declared type names: its value unchanged, or a panic when the type cannot hold it.
Result<V> adopt(const V& value, IntType type);

// A value about to replace `held` in a place: an untyped integer takes the type of the integer there, and an untyped
// float that of the float, as a place has one type in Rust.
inline Result<V> keeping_type(const V& value, const V& held) {
    return value.is_inferred_int() && held.is_int() ? adopt(value, held.int_type()) : Result<V>(stored(held, value));
}

} // namespace kovra::zyl::vm
