// UTF-8 and UTF-16. Decoding never fails: each maximal invalid part becomes one U+FFFD.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base::utf8 {

constexpr char32_t REPLACEMENT = U'\uFFFD';

// Whether the number is a character: at most U+10FFFF and no surrogate.
constexpr bool is_scalar(uint64_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

constexpr bool is_continuation(char byte) {
    return (byte & 0xC0) == 0x80;
}

constexpr bool is_boundary(std::string_view text, size_t offset) {
    return offset == text.size() || (offset < text.size() && !is_continuation(text[offset]));
}

struct Decoded {
    char32_t code;
    uint8_t length; // in bytes
    bool valid;
};

Decoded decode_multibyte(std::string_view text);

// The first character of a text that is not empty.
inline Decoded decode(std::string_view text) {
    const uint8_t first = text.front();
    return first < 0x80 ? Decoded{first, 1, true} : decode_multibyte(text);
}

// The last character of a text that is not empty.
Decoded decode_last(std::string_view text);

// The characters of a text, for a range-based loop.
class Chars {
public:
    explicit Chars(std::string_view text) : rest_(text) {}

    Chars begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }
    char32_t operator*() const { return decode(rest_).code; }
    bool operator==(std::default_sentinel_t) const { return rest_.empty(); }

    Chars& operator++() {
        rest_.remove_prefix(decode(rest_).length);
        return *this;
    }

private:
    std::string_view rest_;
};

inline Chars chars(std::string_view text [[clang::lifetimebound]]) {
    return Chars{text};
}

// Appends one character; a number that is none becomes U+FFFD.
void append(std::string& text, char32_t code);
// The same without allocating, for the console: returns how many of the bytes it wrote.
size_t encode_into(char32_t code, std::span<char, 4> room);
std::string encode(char32_t code);
std::string encode(std::u32string_view codes);

// Removes the last character, if there is one.
void pop_back(std::string& text);

bool is_valid(std::string_view text);

// The bytes as text, or nothing when they are not UTF-8.
std::optional<std::string_view> checked(std::span<const uint8_t> bytes);

std::string lossy(std::string_view text);
std::string lossy(std::span<const uint8_t> bytes);

// The number of characters.
size_t count(std::string_view text);

// The first `characters` characters, or all there are.
std::string_view first(std::string_view text, size_t characters);

std::u32string to_utf32(std::string_view text);
std::u16string to_utf16(std::string_view text);

// Unpaired surrogates become `unpaired`.
std::string from_utf16(std::u16string_view units, char32_t unpaired = REPLACEMENT);

} // namespace base::utf8
