#include "base/key_value.h"

#include "base/text.h"

namespace base {

std::vector<Setting> settings(std::string_view text) {
    std::vector<Setting> found;
    for (const std::string_view line : lines(text)) {
        const auto halves = split_once(line, "=");
        if (halves && !trim_start(line).starts_with('#'))
            found.push_back({trim(halves->first), trim(halves->second)});
    }
    return found;
}

std::vector<Setting> settings_before_comments(std::string_view text) {
    std::vector<Setting> found;
    for (const std::string_view line : lines(text))
        found.append_range(settings(line.substr(0, line.find('#'))));
    return found;
}

std::optional<std::string_view> find_setting(std::string_view text, std::string_view key) {
    for (const Setting& setting : settings(text)) {
        if (setting.key == key)
            return setting.value;
    }
    return std::nullopt;
}

} // namespace base
