#include "storage/guid.h"

#include "base/ascii.h"

namespace storage {
namespace {

// Where each byte of the text is stored: the first three groups are little-endian.
constexpr std::array<uint8_t, 16> STORED_AT{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::string_view DIGITS = "0123456789ABCDEF";
constexpr std::string_view PATTERN = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
constexpr size_t DIGIT_COUNT = 32;

} // namespace

std::optional<Guid> parse_guid(std::string_view text) {
    Guid guid{};
    size_t count = 0;
    for (const char character : text) {
        if (character == '-')
            continue;

        const size_t digit = DIGITS.find(base::ascii::to_upper(character));
        if (digit == std::string_view::npos || count == DIGIT_COUNT)
            return std::nullopt;

        uint8_t& byte = guid[STORED_AT[count++ / 2]];
        byte = static_cast<uint8_t>(byte << 4 | digit);
    }
    return count == DIGIT_COUNT ? std::optional{guid} : std::nullopt;
}

std::string guid_text(const Guid& guid) {
    std::string text{PATTERN};
    size_t count = 0;
    for (char& character : text) {
        if (character == '-')
            continue;

        const uint8_t byte = guid[STORED_AT[count / 2]];
        character = DIGITS[count++ % 2 == 0 ? byte >> 4 : byte & 0xF];
    }
    return text;
}

} // namespace storage
