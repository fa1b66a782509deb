#include "fs/path.h"

#include <algorithm>

namespace fs {

bool is_plain_path(std::string_view path) {
    if (!path.starts_with('/'))
        return false;
    if (path == "/")
        return true;
    for (size_t at = 0; at < path.size();) { // at a slash
        const size_t end = std::min(path.find('/', at + 1), path.size());
        if (!is_plain_name(path.substr(at + 1, end - at - 1)))
            return false;
        at = end;
    }
    return true;
}

std::string join(std::string_view base, std::string_view path) {
    if (path.starts_with('/'))
        return std::string{path};
    std::string joined{base};
    if (!joined.ends_with('/'))
        joined += '/';
    return joined += path;
}

std::string_view last_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? "/" : name;
}

std::string_view without_trailing_slashes(std::string_view path) {
    while (path.ends_with('/'))
        path.remove_suffix(1);
    return path;
}

bool is_below(std::string_view path, std::string_view directory) {
    if (directory == "/")
        return path.size() > 1 && path.starts_with('/');
    return path.size() > directory.size() && path.starts_with(directory) && path[directory.size()] == '/';
}

bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

std::optional<ParentAndName> split(std::string_view path) {
    path = without_trailing_slashes(path);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || !is_plain_name(path.substr(slash + 1)))
        return std::nullopt;
    return ParentAndName{slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace fs
