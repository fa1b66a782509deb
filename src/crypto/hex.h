// Keys, salts and digests as text: two hexadecimal digits for each byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace crypto {

// In lower case.
std::string to_hex(base::Bytes bytes);

// Takes digits of either case. Nothing for an odd length or any other character.
std::optional<std::vector<uint8_t>> from_hex(std::string_view text);

} // namespace crypto
