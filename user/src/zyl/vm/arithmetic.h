// Arithmetic on two numbers of one kind. It is inline so that the interpreter, which names the operator at compile
// time, gets the few machine instructions of just that case.
#pragma once

#include <optional>

#include "base/math.h"
#include "user/src/zyl/code.h"

namespace kovra::zyl::vm {

// Whether both are in 0 to 2^32 - 1. A processor divides such numbers several times faster in 32 bits than in 64, with
// the same answer.
[[gnu::always_inline]] inline bool fits_32_bits(int64_t left, int64_t right) {
    return ((static_cast<uint64_t>(left) | static_cast<uint64_t>(right)) >> 32) == 0;
}

// Empty when the result overflows or the divisor is zero.
[[gnu::always_inline]] inline std::optional<int64_t> calculate(code::Operator op, int64_t left, int64_t right) {
    using enum code::Operator;
    const bool divisible = right != 0 && !(right == -1 && left == INT64_MIN);
    int64_t difference;

    switch (op) {
    case Add: return base::checked_add(left, right);
    case Subtract: return __builtin_sub_overflow(left, right, &difference) ? std::nullopt : std::optional(difference);
    case Multiply: return base::checked_mul(left, right);
    case Divide:
        if (fits_32_bits(left, right) && right != 0) [[likely]]
            return static_cast<uint32_t>(left) / static_cast<uint32_t>(right);
        return divisible ? std::optional(left / right) : std::nullopt;
    case Remainder:
        if (fits_32_bits(left, right) && right != 0) [[likely]]
            return static_cast<uint32_t>(left) % static_cast<uint32_t>(right);
        return divisible ? std::optional(left % right) : std::nullopt;
    case BitAnd: return left & right;
    case BitOr: return left | right;
    case BitXor: return left ^ right;
    case ShiftLeft: return static_cast<uint32_t>(right) < 64 ? std::optional(left << (right & 63)) : std::nullopt;
    case ShiftRight: return static_cast<uint64_t>(right) < 64 ? std::optional(left >> right) : std::nullopt;
    default: return std::nullopt;
    }
}

// Empty for an operator that floats do not have, and for `%`, whose exact remainder is a call that the inner loop
// leaves to `float_binary`.
[[gnu::always_inline]] inline std::optional<double> calculate(code::Operator op, double left, double right) {
    using enum code::Operator;
    switch (op) {
    case Add: return left + right;
    case Subtract: return left - right;
    case Multiply: return left * right;
    case Divide: return left / right;
    default: return std::nullopt;
    }
}

constexpr bool is_comparison(code::Operator op) {
    return op >= code::Operator::Equal && op <= code::Operator::GreaterOrEqual;
}

// NaN is unequal to everything and neither less, greater nor equal, so no comparison but `!=` holds for it.
template <typename Number>
[[gnu::always_inline]] inline bool holds(code::Operator comparison, Number left, Number right) {
    using enum code::Operator;
    switch (comparison) {
    case Equal: return left == right;
    case NotEqual: return left != right;
    case Less: return left < right;
    case Greater: return left > right;
    case LessOrEqual: return left <= right;
    default: return left >= right;
    }
}

} // namespace kovra::zyl::vm
