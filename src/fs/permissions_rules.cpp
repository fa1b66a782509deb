// Homes are their owners', secrets root's, and /tmp, one's home and media below /media everybody's to write.
#include "fs/permissions_rules.h"

#include <algorithm>

#include "base/ascii.h"

namespace fs::rules {
namespace {

// The account file and its draft, Education mode's marker, the agent's token and the key of sealed backups.
constexpr std::string_view SECRET_PATHS[] = {"/etc/users", "/etc/users.new", "/etc/kovra/education",
                                             "/etc/kovra-agent", "/var/kovra"};
constexpr std::string_view HARMLESS_DEVICES[] = {"/dev/null", "/dev/zero", "/dev/dsp"};

bool is_below(std::string_view path, std::string_view directory) {
    return !directory.empty() && path.size() > directory.size() && path[directory.size()] == '/' &&
           base::ascii::equals_ignoring_case(path.substr(0, directory.size()), directory);
}

bool is_within(std::string_view path, std::string_view directory) {
    return base::ascii::equals_ignoring_case(path, directory) || is_below(path, directory);
}

} // namespace

bool allow_reading(std::string_view home, std::string_view path) {
    const auto holds_path = [&](std::string_view directory) { return is_within(path, directory); };

    if (is_below(path, "/home"))
        return is_within(path, home);
    if (is_below(path, "/dev"))
        return std::ranges::any_of(HARMLESS_DEVICES, holds_path);
    return std::ranges::none_of(SECRET_PATHS, holds_path);
}

bool allow_writing(std::string_view home, std::string_view path, std::span<const std::string> mount_points) {
    const auto is_medium_of_path = [&](std::string_view point) {
        return is_below(point, "/media") && is_within(path, point);
    };
    return is_within(path, home) || is_within(path, "/tmp") || std::ranges::any_of(mount_points, is_medium_of_path);
}

} // namespace fs::rules
