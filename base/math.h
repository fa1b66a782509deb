// Integer arithmetic that says what happens at the edges.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace base {

constexpr uint64_t KIB = 1024;
constexpr uint64_t MIB = 1024 * KIB;
constexpr uint64_t GIB = 1024 * MIB;

// The quotient rounded up, for values that are not negative. It cannot overflow.
template <std::integral T>
constexpr T div_ceil(T value, std::type_identity_t<T> divisor) {
    return value / divisor + (value % divisor != 0);
}

template <std::unsigned_integral T>
constexpr T align_down(T value, std::type_identity_t<T> unit) {
    return value - value % unit;
}

template <std::unsigned_integral T>
constexpr T align_up(T value, std::type_identity_t<T> unit) {
    return div_ceil(value, unit) * unit;
}

template <std::integral T>
constexpr std::optional<T> checked_add(T left, std::type_identity_t<T> right) {
    T sum;
    return __builtin_add_overflow(left, right, &sum) ? std::nullopt : std::optional(sum);
}

template <std::integral T>
constexpr std::optional<T> checked_mul(T left, std::type_identity_t<T> right) {
    T product;
    return __builtin_mul_overflow(left, right, &product) ? std::nullopt : std::optional(product);
}

template <std::unsigned_integral T>
constexpr T saturating_add(T left, std::type_identity_t<T> right) {
    return checked_add(left, right).value_or(std::numeric_limits<T>::max());
}

template <std::unsigned_integral T>
constexpr T saturating_mul(T left, std::type_identity_t<T> right) {
    return checked_mul(left, right).value_or(std::numeric_limits<T>::max());
}

template <std::unsigned_integral T>
constexpr T saturating_sub(T left, std::type_identity_t<T> right) {
    return left > right ? left - right : 0;
}

// The field of `count` bits whose lowest is bit `first`.
template <std::unsigned_integral T>
constexpr T bits(T value, unsigned first, unsigned count) {
    return (value >> first) & (std::numeric_limits<T>::max() >> (std::numeric_limits<T>::digits - count));
}

// The square root, rounded down. Newton's iteration, descending from a power of two that is at least the root.
constexpr uint64_t isqrt(uint64_t value) {
    if (value < 2)
        return value;

    uint64_t root = uint64_t{1} << (std::bit_width(value) + 1) / 2;
    for (;;) {
        const uint64_t better = (root + value / root) / 2;
        if (better >= root)
            return root;
        root = better;
    }
}

// Divides by one divisor many times over, by a multiplication where the numbers are small enough for it to be exact:
// dividends below 2^20 and divisors below 2^12 (the error of the rounded reciprocal then stays below one whole).
class Divisor {
public:
    static constexpr uint32_t EXACT_DIVIDENDS = 1u << 20;
    static constexpr uint32_t EXACT_DIVISORS = 1u << 12;

    explicit constexpr Divisor(uint32_t divisor)
        : divisor_(divisor), reciprocal_(divisor < EXACT_DIVISORS ? (uint64_t{1} << 32) / divisor + 1 : 0) {}

    constexpr uint32_t divide(uint32_t dividend) const {
        if (reciprocal_ != 0 && dividend < EXACT_DIVIDENDS)
            return static_cast<uint32_t>(dividend * reciprocal_ >> 32);
        return dividend / divisor_;
    }

private:
    uint32_t divisor_;
    uint64_t reciprocal_;
};

} // namespace base
