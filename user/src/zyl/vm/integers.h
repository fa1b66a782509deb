// Integers of Rust's types: their ranges, arithmetic that overflows as Rust's does, and conversions between them.
// A result of the types up to 64 bits is worked out exactly in 128 bits and then held against the range of its type;
// one of i128 or u128 is worked out in their own 128 bits, with the carries that tell an overflow.
#pragma once

#include <optional>
#include <string_view>

#include "user/src/zyl/code.h"
#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

using Unsigned = unsigned __int128;

// The range of a type, as the bits of its ends: `high` of a u128 is all ones.
struct IntLimits {
    Wide low;
    Wide high;
    int bits;
};

IntLimits limits(IntType type);
std::optional<IntType> int_type_named(std::string_view name);
std::string_view int_type_name(IntType type);

constexpr bool is_wide_type(IntType type) {
    return type == IntType::I128 || type == IntType::U128;
}

constexpr bool is_signed(IntType type) {
    return type <= IntType::I128;
}

// The bits of an Int, a Char or a Bool, extended to 128 from its type. That is its value for every type but a u128
// from 2^127 up, whose bits read as negative here; `negative` tells the two apart.
inline Wide wide(const V& integer) {
    if (integer.is_wide()) [[unlikely]]
        return integer.wide_bits();
    if (integer.is_int() && is_unsigned_wide(integer.int_type()))
        return static_cast<uint64_t>(integer.integer());
    return integer.integer();
}

inline bool negative(const V& integer) {
    return wide(integer) < 0 && is_signed(integer.int_type());
}

// Whether the number whose bits are `bits`, below zero when `below_zero`, lies in the type's range.
bool fits(Wide bits, bool below_zero, IntType type);

// An integer of the type, in the value or, for an i128 or u128 that needs more than 64 bits, in a cell of its own.
V integer_of(Wide bits, IntType type);

// The value reduced to the bits of the type, as `as` and the wrapping methods reduce it.
V wrapped(Wide value, IntType type);

// The bits of an integer as wide as its type, zero-extended: what `{:x}` and `{:b}` show.
Unsigned bits_of_type(const V& integer);

// A float as an i128 or u128: the nearest integer of the range toward zero, NaN zero, as Rust's `as` makes it.
V float_as_wide(double real, IntType type);

// An integer in decimal, with its sign, or its bits in a radix of 2, 8 or 16 (lower case).
void append_integer(std::string& out, const V& integer);
void append_bits(std::string& out, Unsigned bits, unsigned radix);

// The type of a result: that of the typed side, or of the left when both have one.
inline IntType result_type(const V& left, const V& right) {
    return left.int_type() != IntType::Inferred ? left.int_type() : right.int_type();
}

// Whether a result in 64 bits lies in the type's range, for a result that is not negative or for a signed type; an
// untyped integer's is that of an i64, or of an i32 where `UNTYPED_BITS` says so.
template <int UNTYPED_BITS = 64>
[[gnu::always_inline]] inline bool fits_quickly(int64_t value, IntType type) {
    constexpr int64_t UNTYPED_HIGH = UNTYPED_BITS == 64 ? INT64_MAX : INT32_MAX;
    constexpr int64_t UNTYPED_LOW = UNTYPED_BITS == 64 ? INT64_MIN : INT32_MIN;
    static constexpr int64_t HIGHEST[] = {UNTYPED_HIGH, INT64_MAX, INT64_MAX, INT8_MAX,   INT16_MAX,
                                          INT32_MAX,    INT64_MAX, UINT8_MAX, UINT16_MAX, UINT32_MAX,
                                          INT64_MAX,    INT64_MAX, INT64_MAX};
    static constexpr int64_t LOWEST[] = {UNTYPED_LOW, INT64_MIN, INT64_MIN, INT8_MIN, INT16_MIN, INT32_MIN, INT64_MIN,
                                         0,           0,         0,         0,        0,         0};
    static_assert(std::size(HIGHEST) == std::to_underlying(IntType::Usize) + 1);
    const auto index = std::to_underlying(type);
    return value >= LOWEST[index] && value <= HIGHEST[index];
}

// Untyped integers are those whose type the compiler does not follow, and act as i64s. Rust makes most such
// integers i32s, so that two of them that lie in the i32 range and make one that does not (`2_000_000_000 * 2`,
// `1 << 40`) would overflow there, and give their i64 answer only where Rust's are wider: not knowing which, the
// machine stops with a panic that says so, rather than give an answer that may not be Rust's.
[[gnu::always_inline]] inline bool in_i32(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}
inline bool leaves_i32(int64_t left, int64_t right, int64_t result) {
    return !in_i32(result) && in_i32(left) && in_i32(right);
}
[[gnu::cold]] std::unexpected<Trap> untyped_past_i32();

// Whether what an operator makes may stand without a look at its operands: for untyped integers, one in the i32 range.
[[gnu::always_inline]] inline bool fits_operated(int64_t value, IntType type) {
    return fits_quickly<32>(value, type);
}

// What happens to a result that its type cannot hold.
enum class Overflow : uint8_t {
    Panic,      // the operators
    Checked,    // `None`, and `None` for a zero divisor too
    Wrapping,   // the low bits
    Saturating, // the nearest end of the range
};

// A typed integer meets only its own type, as rustc refuses the rest; an untyped integer takes it.
[[gnu::cold]] std::unexpected<Trap> mixed_types(const V& left, const V& right);

inline Result<void> check_mixed(const V& left, const V& right) {
    const IntType first = left.int_type();
    const IntType second = right.int_type();
    if (first == second || first == IntType::Inferred || second == IntType::Inferred) [[likely]]
        return {};
    return mixed_types(left, right);
}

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
    return value.is_inferred_int() && held.is_integer() ? adopt(value, held.int_type())
                                                        : Result<V>(stored(held, value));
}

} // namespace kovra::zyl::vm
