// The rules for paths on volumes that store no owners, as data: what a plain user whose home is `home` (empty when
// there is none) may do with a normalised path. Such volumes ignore case, so these do too. This also runs on the host.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fs::rules {

bool allow_reading(std::string_view home, std::string_view path);
bool allow_writing(std::string_view home, std::string_view path, std::span<const std::string> mount_points);

} // namespace fs::rules
