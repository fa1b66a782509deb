// The three balances between speed and energy that the user chooses from.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace drivers::cpupower {

enum class Profile : uint8_t { Performance, Balanced, PowerSave };

// "performance", "balanced" or "powersave".
std::string_view to_string(Profile profile);

// One of those words or its Turkish counterpart, exactly.
std::optional<Profile> parse_profile(std::string_view word);

} // namespace drivers::cpupower
