// Canonical composition (NFC, UAX #15): a letter with its marks becomes the one character that Unicode has for it,
// where it has one, so that "S" followed by a combining cedilla, as some systems write names, is the same text as
// "Ş". Every text is brought to it before it is measured, drawn, compared or searched.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base::unicode {

// Bytes that are no UTF-8 stay as they are.
std::string to_nfc(std::string_view text);

// The composed form of one grapheme cluster, written into `room`; nothing when it does not fit. Drawing uses it,
// which may not allocate.
std::optional<std::span<const char32_t>> compose_cluster(std::string_view cluster, std::span<char32_t> room);

} // namespace base::unicode
