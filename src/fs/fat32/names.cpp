#include "fs/fat32/names.h"

#include <bit>

#include "base/ascii.h"
#include "base/bytes.h"
#include "base/format.h"
#include "base/text.h"
#include "base/utf8.h"
#include "fs/fat32/layout.h"

namespace fs::fat32 {
namespace {

constexpr size_t BASE_SIZE = 8;
constexpr size_t EXTENSION_SIZE = 3;
constexpr std::string_view SHORT_PUNCTUATION = "$%'-_@~`!(){}^#&";

ShortName padded(std::string_view stem, std::string_view extension) {
    ShortName name;
    name.fill(' ');
    std::ranges::copy(stem, name.begin());
    std::ranges::copy(extension, name.begin() + BASE_SIZE);
    return name;
}

// The first `limit` characters that an 8.3 name can hold, in upper case.
std::string reduced(std::string_view text, size_t limit) {
    std::string kept = base::ascii::to_upper(text);
    std::erase_if(kept, [](char character) { return !valid_short_char(character); });
    return kept.substr(0, limit);
}

// Code page 857, the Turkish one, from byte 0x80 on; 0 where it has no character. Short names that are not UTF-8 were
// written by a system that used a code page, and this system's people use Turkish ones. Where 857 and 437 disagree,
// 437 has box-drawing, Greek and currency signs, which names hardly hold, while 857 has the Turkish letters that
// people's own names do.
constexpr std::array<char16_t, 128> CODE_PAGE_857{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x0131, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x0130, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x015E, 0x015F, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x011E,
    0x011F, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00BA, 0x00AA, 0x00CA, 0x00CB, 0x00C8, 0,      0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0,
    0x00D7, 0x00DA, 0x00DB, 0x00D9, 0x00EC, 0x00FF, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0,      0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

struct FieldText {
    std::string text;
    bool from_code_page;
};

FieldText field_text(base::Bytes field) {
    if (const auto text = base::utf8::checked(field))
        return {std::string{base::trim_end(*text)}, false};

    std::string text;
    for (const uint8_t byte : field) {
        const char32_t character = byte < 0x80 ? byte : CODE_PAGE_857[byte - 0x80];
        base::utf8::append(text, character ? character : base::utf8::REPLACEMENT);
    }
    return {std::string{base::trim_end(text)}, true};
}

// The lower case of a letter that code page 857 has in both cases.
char32_t to_lower_857(char32_t character) {
    if (character < 0x80)
        return base::ascii::to_lower(character);
    if (character >= U'À' && character <= U'Þ' && character != U'×')
        return character + (U'à' - U'À');
    switch (character) {
    case U'İ': return U'i';
    case U'Ğ': return U'ğ';
    case U'Ş': return U'ş';
    default: return character;
    }
}

} // namespace

bool valid_short_char(char character) {
    return base::ascii::is_upper(character) || base::ascii::is_digit(character) ||
           SHORT_PUNCTUATION.contains(character);
}

std::optional<ShortName> exact_short_name(std::string_view name) {
    if (name == "." || name == "..")
        return padded(name, "");

    const auto [stem, extension] = base::rsplit_once(name, ".").value_or(base::TextPair{name, ""});
    if (stem.empty() || stem.size() > BASE_SIZE || extension.size() > EXTENSION_SIZE ||
        !std::ranges::all_of(stem, valid_short_char) || !std::ranges::all_of(extension, valid_short_char))
        return std::nullopt;
    return padded(stem, extension);
}

std::string short_name_text(const ShortName& name, uint8_t case_flags) {
    const FieldText base = field_text(std::span{name}.first(BASE_SIZE));
    const FieldText extension = field_text(std::span{name}.last(EXTENSION_SIZE));
    std::u32string text;
    for (const char32_t character : base::utf8::chars(base.text))
        text.push_back(character);
    if (!extension.text.empty()) {
        text.push_back(U'.');
        for (const char32_t character : base::utf8::chars(extension.text))
            text.push_back(character);
    }
    if (name.front() == short_slot::STANDS_FOR_E5 && !text.empty())
        text.front() = U'å';

    // The case flags lower the letters of a code page too, but only the ASCII letters of UTF-8.
    const bool from_code_page = base.from_code_page || extension.from_code_page;
    const size_t dot = text.find(U'.');
    for (size_t index = 0; index < text.size(); ++index) {
        if (case_flags & (index < dot ? short_slot::LOWER_CASE_BASE : short_slot::LOWER_CASE_EXTENSION))
            text[index] = from_code_page ? to_lower_857(text[index]) : base::ascii::to_lower(text[index]);
    }
    return base::utf8::encode(text);
}

ShortName short_name_candidate(std::string_view name, unsigned number) {
    const size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string suffix = base::format("~{}", number);

    const std::string stem = reduced(has_extension ? name.substr(0, dot) : name, BASE_SIZE - suffix.size());
    const std::string extension = has_extension ? reduced(name.substr(dot + 1), EXTENSION_SIZE) : "";
    return padded((stem.empty() ? "F" : stem) + suffix, extension);
}

uint8_t lfn_checksum(const ShortName& name) {
    uint8_t sum = 0;
    for (const uint8_t byte : name)
        sum = std::rotr(sum, 1) + byte;
    return sum;
}

} // namespace fs::fat32
