// The address from which packages and system updates come.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kovra::repository {

// The package manager's list of what is installed: one "{name} {version}" a line.
constexpr std::string_view REGISTRY = "/var/verid/installed";

// A setting of the build, KOVRA_REPOSITORY.
extern const std::string_view DEFAULT_BASE;

// The first line of /etc/verid/sources that is neither blank nor a comment, trimmed.
std::optional<std::string> configured_base();

} // namespace kovra::repository
