#include "base/unicode.h"

#include <algorithm>
#include <span>

#include "base/ascii.h"
#include "base/utf8.h"

namespace base::unicode {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

struct CaseRow {
    char32_t code;
    Mapped mapped;
};

#include "base/unicode_tables.inc"

bool contains(std::span<const Range> ranges, char32_t code) {
    const auto range = std::ranges::lower_bound(ranges, code, {}, &Range::last);
    return range != ranges.end() && range->first <= code;
}

Mapped look_up(std::span<const CaseRow> rows, char32_t code) {
    const auto row = std::ranges::lower_bound(rows, code, {}, &CaseRow::code);
    return row != rows.end() && row->code == code ? row->mapped : Mapped{{code}};
}

bool ends_with_cased(std::string_view text) {
    while (!text.empty()) {
        const utf8::Decoded last = utf8::decode_last(text);
        if (!contains(CASE_IGNORABLE, last.code))
            return contains(CASED, last.code);
        text.remove_suffix(last.length);
    }
    return false;
}

bool starts_with_cased(std::string_view text) {
    for (const char32_t code : utf8::chars(text)) {
        if (!contains(CASE_IGNORABLE, code))
            return contains(CASED, code);
    }
    return false;
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](uint8_t byte) { return byte < 0x80; });
}

} // namespace

bool is_whitespace(char32_t code) {
    return code < 0x80 ? code == ' ' || (code >= '\t' && code <= '\r') : contains(WHITE_SPACE, code);
}

bool is_alphabetic(char32_t code) {
    return code < 0x80 ? ascii::is_alpha(code) : contains(ALPHABETIC, code);
}

bool is_numeric(char32_t code) {
    return code < 0x80 ? ascii::is_digit(code) : contains(NUMERIC, code);
}

bool is_uppercase(char32_t code) {
    return contains(UPPERCASE, code);
}

bool is_lowercase(char32_t code) {
    return contains(LOWERCASE, code);
}

bool is_default_ignorable(char32_t code) {
    return code >= 0xAD && contains(DEFAULT_IGNORABLE_CODE_POINT, code);
}

// A character that is not seen, though a font lacks it: a joiner, a variation selector, a zero-width space.
bool is_default_ignorable(char32_t code);
bool is_grapheme_extend(char32_t code) {
    return code >= 0x300 && contains(GRAPHEME_EXTEND, code);
}

bool is_printable(char32_t code) {
    return code < 0x80 ? code >= 0x20 && code < 0x7F : !contains(UNPRINTABLE, code);
}

Mapped to_lower(char32_t code) {
    return code < 0x80 ? Mapped{{ascii::to_lower(code)}} : look_up(TO_LOWER, code);
}

Mapped to_upper(char32_t code) {
    return code < 0x80 ? Mapped{{ascii::to_upper(code)}} : look_up(TO_UPPER, code);
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text))
        return ascii::to_lower(text);

    std::string lower;
    for (size_t offset = 0; offset < text.size();) {
        const utf8::Decoded next = utf8::decode(text.substr(offset));
        const bool final_sigma = next.code == U'Σ' && ends_with_cased(text.substr(0, offset)) &&
                                 !starts_with_cased(text.substr(offset + next.length));
        for (const char32_t code : final_sigma ? Mapped{{U'ς'}} : to_lower(next.code))
            utf8::append(lower, code);
        offset += next.length;
    }
    return lower;
}

std::string to_upper(std::string_view text) {
    if (is_ascii(text))
        return ascii::to_upper(text);

    std::string upper;
    for (const char32_t original : utf8::chars(text)) {
        for (const char32_t code : to_upper(original))
            utf8::append(upper, code);
    }
    return upper;
}

} // namespace base::unicode
