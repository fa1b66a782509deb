#include "base/utf8.h"

#include <array>

#include "base/bytes.h"

namespace base::utf8 {
namespace {

constexpr char32_t HIGH_SURROGATE = 0xD800;
constexpr char32_t LOW_SURROGATE = 0xDC00;
constexpr char32_t SURROGATE_BITS = 0x3FF;
constexpr char32_t FIRST_SUPPLEMENTARY = 0x10000;

constexpr Decoded invalid(uint8_t length) {
    return {REPLACEMENT, length, false};
}

} // namespace

Decoded decode_multibyte(std::string_view text) {
    const uint8_t lead = text.front();
    if (lead < 0xC2 || lead > 0xF4)
        return invalid(1);
    const uint8_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;

    // The second byte's range rules out overlong forms, surrogates and anything above U+10FFFF.
    uint8_t lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    uint8_t highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;

    char32_t code = lead & (0x7F >> length);
    for (uint8_t index = 1; index < length; ++index) {
        const uint8_t byte = index < text.size() ? text[index] : 0;
        if (byte < lowest || byte > highest)
            return invalid(index);
        code = code << 6 | (byte & 0x3F);
        lowest = 0x80;
        highest = 0xBF;
    }
    return {code, length, true};
}

Decoded decode_last(std::string_view text) {
    size_t length = 1;
    while (length < 4 && length < text.size() && is_continuation(text[text.size() - length]))
        ++length;
    const Decoded last = decode(text.substr(text.size() - length));
    return last.length == length ? last : invalid(1);
}

size_t encode_into(char32_t code, std::span<char, 4> room) {
    if (code < 0x80) {
        room[0] = static_cast<char>(code);
        return 1;
    }
    if (!is_scalar(code))
        code = REPLACEMENT;

    const int following = code < 0x800 ? 1 : code < FIRST_SUPPLEMENTARY ? 2 : 3;
    room[0] = static_cast<char>(0xFF80 >> following | code >> (6 * following));
    for (int index = 1; index <= following; ++index)
        room[index] = static_cast<char>(0x80 | (code >> (6 * (following - index)) & 0x3F));
    return size_t(following) + 1;
}

void append(std::string& text, char32_t code) {
    std::array<char, 4> room;
    text.append(room.data(), encode_into(code, room));
}

std::string encode(char32_t code) {
    return encode({&code, 1});
}

std::string encode(std::u32string_view codes) {
    std::string text;
    for (const char32_t code : codes)
        append(text, code);
    return text;
}

void pop_back(std::string& text) {
    if (!text.empty())
        text.resize(text.size() - decode_last(text).length);
}

bool is_valid(std::string_view text) {
    while (!text.empty()) {
        const Decoded next = decode(text);
        if (!next.valid)
            return false;
        text.remove_prefix(next.length);
    }
    return true;
}

std::optional<std::string_view> checked(Bytes bytes) {
    const std::string_view text = as_text(bytes);
    return is_valid(text) ? std::optional(text) : std::nullopt;
}

std::string lossy(std::string_view text) {
    if (is_valid(text))
        return std::string(text);
    std::string mended;
    for (const char32_t code : chars(text))
        append(mended, code);
    return mended;
}

std::string lossy(Bytes bytes) {
    return lossy(as_text(bytes));
}

size_t count(std::string_view text) {
    size_t characters = 0;
    for (; !text.empty(); ++characters)
        text.remove_prefix(decode(text).length);
    return characters;
}

std::string_view first(std::string_view text, size_t characters) {
    size_t end = 0;
    for (; characters > 0 && end < text.size(); --characters)
        end += decode(text.substr(end)).length;
    return text.substr(0, end);
}

std::u32string to_utf32(std::string_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (const char32_t code : chars(text))
        codes.push_back(code);
    return codes;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string units;
    for (const char32_t code : chars(text)) {
        if (code < FIRST_SUPPLEMENTARY) {
            units.push_back(static_cast<char16_t>(code));
        } else {
            units.push_back(static_cast<char16_t>(HIGH_SURROGATE | (code - FIRST_SUPPLEMENTARY) >> 10));
            units.push_back(static_cast<char16_t>(LOW_SURROGATE | (code & SURROGATE_BITS)));
        }
    }
    return units;
}

std::string from_utf16(std::u16string_view units, char32_t unpaired) {
    const auto is = [&](size_t index, char32_t half) {
        return index < units.size() && (units[index] & ~SURROGATE_BITS) == half;
    };

    std::string text;
    for (size_t index = 0; index < units.size(); ++index) {
        char32_t code = units[index];
        if (is(index, HIGH_SURROGATE) && is(index + 1, LOW_SURROGATE))
            code = FIRST_SUPPLEMENTARY + ((code & SURROGATE_BITS) << 10 | (units[++index] & SURROGATE_BITS));
        append(text, is_scalar(code) ? code : unpaired);
    }
    return text;
}

} // namespace base::utf8
