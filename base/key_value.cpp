#include "base/key_value.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"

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

bool is_plain_field(std::string_view text) {
    return utf8::is_valid(text) && std::ranges::none_of(utf8::to_utf32(text), unicode::is_control);
}

Result<std::string> setting_line(std::string_view key, std::string_view value) {
    if (!is_plain_field(key) || !is_plain_field(value))
        return std::unexpected("a setting holds a line break or control character");
    if (key.empty() || key.contains('=') || key.starts_with('#'))
        return std::unexpected("a setting has a name that cannot be written");

    std::string line = std::string{key} + '=' + std::string{value} + '\n';
    const std::vector<Setting> back = settings(line);
    if (back.size() != 1 || back.front().key != key || back.front().value != value)
        return std::unexpected("a setting begins or ends with a space");
    return line;
}

std::optional<std::string_view> find_setting(std::string_view text, std::string_view key) {
    for (const Setting& setting : settings(text)) {
        if (setting.key == key)
            return setting.value;
    }
    return std::nullopt;
}

} // namespace base
