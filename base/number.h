// The one parser of integers in text.
#pragma once

#include <concepts>
#include <optional>
#include <string_view>

#include "base/ascii.h"

namespace base {

// The whole text as a number: digits after one optional "+" (or "-" for a signed type). No blanks, no overflow.
template <std::integral T>
constexpr std::optional<T> parse(std::string_view text, unsigned radix = 10) {
    const bool negative = std::signed_integral<T> && text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;

    T value = 0;
    for (const char character : text) {
        const auto digit = ascii::digit_value(character, radix);
        if (!digit || __builtin_mul_overflow(value, radix, &value))
            return std::nullopt;
        if (negative ? __builtin_sub_overflow(value, *digit, &value) : __builtin_add_overflow(value, *digit, &value))
            return std::nullopt;
    }
    return value;
}

} // namespace base
