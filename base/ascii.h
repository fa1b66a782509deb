// Classes and case of the ASCII characters alone, for bytes and code points alike.
#pragma once

#include <algorithm>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace base::ascii {

constexpr bool is_digit(char32_t code) {
    return code >= '0' && code <= '9';
}

constexpr bool is_lower(char32_t code) {
    return code >= 'a' && code <= 'z';
}

constexpr bool is_upper(char32_t code) {
    return code >= 'A' && code <= 'Z';
}

constexpr bool is_alpha(char32_t code) {
    return is_lower(code) || is_upper(code);
}

constexpr bool is_alphanumeric(char32_t code) {
    return is_alpha(code) || is_digit(code);
}

// Visible characters; the space is not one.
constexpr bool is_graphic(char32_t code) {
    return code > ' ' && code < 0x7F;
}

// Visible characters that are neither letters nor digits.
constexpr bool is_punctuation(char32_t code) {
    return is_graphic(code) && !is_alphanumeric(code);
}

constexpr bool is_control(char32_t code) {
    return code < ' ' || code == 0x7F;
}

constexpr bool is_hexdigit(char32_t code) {
    return is_digit(code) || (code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F');
}

// Space, tab, line feed, form feed and carriage return.
constexpr bool is_whitespace(char32_t code) {
    return code == ' ' || code == '\t' || code == '\n' || code == '\f' || code == '\r';
}

template <std::integral Char>
constexpr Char to_lower(Char code) {
    return is_upper(code) ? static_cast<Char>(code + ('a' - 'A')) : code;
}

template <std::integral Char>
constexpr Char to_upper(Char code) {
    return is_lower(code) ? static_cast<Char>(code - ('a' - 'A')) : code;
}

// The value of a digit in a radix of up to 36.
constexpr std::optional<unsigned> digit_value(char32_t code, unsigned radix = 10) {
    const unsigned value = is_digit(code) ? code - '0' : is_alpha(code) ? to_lower(code) - 'a' + 10 : radix;
    return value < radix ? std::optional(value) : std::nullopt;
}

constexpr bool equals_ignoring_case(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right, {}, to_lower<char>, to_lower<char>);
}

inline std::string to_lower(std::string_view text) {
    std::string lower{text};
    std::ranges::transform(lower, lower.begin(), to_lower<char>);
    return lower;
}

inline std::string to_upper(std::string_view text) {
    std::string upper{text};
    std::ranges::transform(upper, upper.begin(), to_upper<char>);
    return upper;
}

} // namespace base::ascii
