// Settings files: "key=value" lines with '#' comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/try.h"

namespace base {

struct Setting {
    std::string_view key;
    std::string_view value;
};

// The settings in file order, split at the first '=' and trimmed. Comment lines and lines without '=' are skipped.
std::vector<Setting> settings(std::string_view text);

// The same for an app.conf, where a '#' starts a comment anywhere in a line.
std::vector<Setting> settings_before_comments(std::string_view text);

// Valid UTF-8 without a control character: what a field of a line-based record can hold and be read back as itself,
// whatever the reader does with line ends, tabs or stray bytes.
bool is_plain_field(std::string_view text);

// "key=value\n" for a settings file, or why `settings` would not read that key and value back from it: a line
// break or other control character, which could begin a second setting; a key with '=', an empty one or one that
// begins a comment; space at either end, which the reader trims. Every writer of a settings file builds its lines
// here and refuses the whole file when one cannot be written, before the old file is replaced.
Result<std::string> setting_line(std::string_view key, std::string_view value);

// The value of the first line with that key.
std::optional<std::string_view> find_setting(std::string_view text, std::string_view key);

} // namespace base
