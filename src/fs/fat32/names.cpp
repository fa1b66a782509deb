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

// Names in a code page are shown as empty.
std::string_view field_text(base::Bytes field) {
    return base::trim_end(base::utf8::checked(field).value_or(""));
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
    std::string text{field_text(std::span{name}.first(BASE_SIZE))};
    if (const std::string_view extension = field_text(std::span{name}.last(EXTENSION_SIZE)); !extension.empty())
        text.append(".").append(extension);
    if (name.front() == short_slot::STANDS_FOR_E5 && !text.empty())
        text.replace(0, 1, "å");

    const size_t dot = text.find('.');
    for (size_t index = 0; index < text.size(); ++index) {
        if (case_flags & (index < dot ? short_slot::LOWER_CASE_BASE : short_slot::LOWER_CASE_EXTENSION))
            text[index] = base::ascii::to_lower(text[index]);
    }
    return text;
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
