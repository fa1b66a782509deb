#include "crypto/hex.h"

#include "base/ascii.h"
#include "base/try.h"

namespace crypto {

std::string to_hex(base::Bytes bytes) {
    constexpr std::string_view DIGITS = "0123456789abcdef";

    std::string text;
    for (const uint8_t byte : bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

std::optional<std::vector<uint8_t>> from_hex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;

    std::vector<uint8_t> bytes;
    for (; !text.empty(); text.remove_prefix(2)) {
        const unsigned high = TRY(base::ascii::digit_value(text[0], 16));
        const unsigned low = TRY(base::ascii::digit_value(text[1], 16));
        bytes.push_back(high << 4 | low);
    }
    return bytes;
}

} // namespace crypto
