// GUIDs in the mixed-endian byte order that GPT stores, and their usual text form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

using Guid = std::array<uint8_t, 16>;

// Accepts 32 hexadecimal digits of either case, with dashes anywhere.
std::optional<Guid> parse_guid(std::string_view text);

// The upper-case form, such as "C12A7328-F81F-11D2-BA4B-00A0C93EC93B".
std::string guid_text(const Guid& guid);

} // namespace storage
