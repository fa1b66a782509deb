// The words for the profiles.
#include "drivers/cpupower/profile.h"

namespace drivers::cpupower {
namespace {

struct Words {
    Profile profile;
    std::string_view english;
    std::string_view turkish;
};

constexpr Words WORDS[] = {
    {Profile::Performance, "performance", "performans"},
    {Profile::Balanced, "balanced", "dengeli"},
    {Profile::PowerSave, "powersave", "tasarruf"},
};

} // namespace

std::string_view to_string(Profile profile) {
    for (const Words& words : WORDS) {
        if (words.profile == profile)
            return words.english;
    }
    return to_string(Profile::Balanced);
}

std::optional<Profile> parse_profile(std::string_view word) {
    for (const Words& words : WORDS) {
        if (word == words.english || word == words.turkish)
            return words.profile;
    }
    return std::nullopt;
}

} // namespace drivers::cpupower
