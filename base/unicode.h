// Character classes and case, from the Unicode Character Database. Case is the same in every language: 'I' pairs
// with 'i', as it does in file systems.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace base::unicode {

bool is_whitespace(char32_t code);
bool is_alphabetic(char32_t code);
bool is_numeric(char32_t code);
bool is_uppercase(char32_t code);
bool is_lowercase(char32_t code);

inline bool is_alphanumeric(char32_t code) {
    return is_alphabetic(code) || is_numeric(code);
}

constexpr bool is_control(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The line and paragraph separators and the marks, embeddings, overrides and isolates of bidirectional text: a
// reader that honours them starts a line, or lays the text after them out in another order than it is stored.
constexpr bool is_layout_control(char32_t code) {
    return code == 0x2028 || code == 0x2029 || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// A character that is not seen, though a font lacks it: a joiner, a variation selector, a zero-width space.
bool is_default_ignorable(char32_t code);

// A mark that extends the character before it, such as a combining accent.
bool is_grapheme_extend(char32_t code);

// Whether a text shown for a reader, as a program's Debug text is, may hold the character as it is, rather than an
// escape: not for controls, format characters, separators other than the space, private use or unassigned ones.
bool is_printable(char32_t code);

// The one to three characters that a character becomes in the other case ('ß' becomes "SS").
struct Mapped {
    std::array<char32_t, 3> codes;

    size_t size() const { return 1 + (codes[1] != 0) + (codes[2] != 0); }
    char32_t front() const { return codes.front(); }
    const char32_t* begin() const { return codes.data(); }
    const char32_t* end() const { return begin() + size(); }
};

Mapped to_lower(char32_t code);
Mapped to_upper(char32_t code);

// A capital sigma that ends a word becomes the final form.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

} // namespace base::unicode
