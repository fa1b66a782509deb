// Paths as text. Nothing here looks at a volume.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// Makes `path` absolute against the directory `base`, and folds "." and "..". Never climbs above "/".
std::string normalize(std::string_view base, std::string_view path);

// The text after the last "/", or "/" when that is empty.
std::string_view last_name(std::string_view path);

// The non-empty pieces between slashes.
std::vector<std::string_view> components(std::string_view path);

std::string_view without_trailing_slashes(std::string_view path);

// Whether `path` lies strictly below `directory`, by whole components.
bool is_below(std::string_view path, std::string_view directory);

// Whether a directory entry of this name can be reached by appending it to a path.
bool is_plain_name(std::string_view name);

struct ParentAndName {
    std::string_view parent;
    std::string_view name;
};

// "/p/q/" gives "/p" and "q". Nothing for the root, for a path without "/", and for a final "." or "..".
std::optional<ParentAndName> split(std::string_view path);

} // namespace fs
