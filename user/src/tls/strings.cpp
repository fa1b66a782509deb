#include "user/src/tls/strings.h"

#include <algorithm>
#include <array>

#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace kovra::tls::x509 {
namespace {

enum class Encoding { Utf8, Ascii, Latin1, Ucs2, Ucs4 };

struct StringType {
    uint8_t tag;
    Encoding encoding;
};

// The types that names are written in (RFC 5280, 4.1.2.4 and appendix A) and that every reader of certificates takes:
// VisibleString, GeneralString and the other types of X.680 are no name's. Of the types of ASCII only the bytes are
// checked, not each type's own smaller set: certificates in use write '&' and '*' in PrintableStrings, and browsers
// read them.
constexpr std::array<StringType, 7> STRING_TYPES{{
    {0x0C, Encoding::Utf8},   // UTF8String
    {0x12, Encoding::Ascii},  // NumericString
    {0x13, Encoding::Ascii},  // PrintableString
    {0x14, Encoding::Latin1}, // TeletexString, which certificates fill with Latin-1
    {0x16, Encoding::Ascii},  // IA5String
    {0x1C, Encoding::Ucs4},   // UniversalString
    {0x1E, Encoding::Ucs2},   // BMPString: UCS-2, which has no surrogates
}};

const StringType* find(uint8_t tag) {
    const auto* type = std::ranges::find(STRING_TYPES, tag, &StringType::tag);
    return type == STRING_TYPES.end() ? nullptr : type;
}

bool is_surrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// Big-endian units of `SIZE` bytes, each a whole character.
template <size_t SIZE>
std::optional<std::u32string> units(base::Bytes content) {
    if (content.size() % SIZE != 0)
        return std::nullopt;
    std::u32string text;
    for (size_t offset = 0; offset < content.size(); offset += SIZE) {
        char32_t code = 0;
        for (size_t index = 0; index < SIZE; ++index)
            code = code << 8 | content[offset + index];
        if (!base::utf8::is_scalar(code) || is_surrogate(code))
            return std::nullopt;
        text += code;
    }
    return text;
}

// RFC 4518, 2.2: what is mapped to nothing, and what to a space.
bool maps_to_nothing(char32_t code) {
    return (base::unicode::is_control(code) && !base::unicode::is_whitespace(code)) || code == 0x00AD ||
           base::unicode::is_default_ignorable(code);
}

} // namespace

bool is_string_type(uint8_t tag) {
    return find(tag) != nullptr;
}

std::optional<std::u32string> string_value(uint8_t tag, base::Bytes content) {
    switch (find(tag)->encoding) {
    case Encoding::Utf8: return base::utf8::to_utf32(TRY(base::utf8::checked(content)));
    case Encoding::Ascii:
        if (!std::ranges::all_of(content, [](uint8_t byte) { return byte < 0x80; }))
            return std::nullopt;
        [[fallthrough]];
    case Encoding::Latin1: return std::u32string(content.begin(), content.end());
    case Encoding::Ucs2: return units<2>(content);
    case Encoding::Ucs4: return units<4>(content);
    }
    return std::nullopt;
}

std::string prepared(std::u32string_view text) {
    std::string out;
    bool space = false;
    for (const char32_t code : text) {
        if (maps_to_nothing(code))
            continue;
        if (base::unicode::is_whitespace(code)) {
            space = !out.empty();
            continue;
        }
        if (std::exchange(space, false))
            out += ' ';
        for (const char32_t lower : base::unicode::to_lower(code))
            base::utf8::append(out, lower);
    }
    return out;
}

} // namespace kovra::tls::x509
