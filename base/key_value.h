// Settings files: "key=value" lines with '#' comments.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace base {

struct Setting {
    std::string_view key;
    std::string_view value;
};

// The settings in file order, split at the first '=' and trimmed. Comment lines and lines without '=' are skipped.
std::vector<Setting> settings(std::string_view text);

// The same for an app.conf, where a '#' starts a comment anywhere in a line.
std::vector<Setting> settings_before_comments(std::string_view text);

// The value of the first line with that key.
std::optional<std::string_view> find_setting(std::string_view text, std::string_view key);

} // namespace base
