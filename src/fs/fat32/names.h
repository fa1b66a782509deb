// 8.3 names: their text, which names have one exactly, and the aliases that stand beside long names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fs::fat32 {

// Eight bytes of base and three of extension, each filled up with spaces.
using ShortName = std::array<uint8_t, 11>;

bool valid_short_char(char character);

// The 8.3 form of a name that needs no long name, such as "README.TXT", "." or "..".
std::optional<ShortName> exact_short_name(std::string_view name);

// `case_flags` is the byte of the slot that asks for a lower-case base or extension.
std::string short_name_text(const ShortName& name, uint8_t case_flags = 0);

// "My Document.docx" and 1 give "MYDOCU~1.DOC". `number` has at most four digits.
ShortName short_name_candidate(std::string_view name, unsigned number);

// Ties the pieces of a long name to their 8.3 slot.
uint8_t lfn_checksum(const ShortName& name);

} // namespace fs::fat32
