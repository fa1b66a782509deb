// The address from which packages and system updates come.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/try.h"

namespace kovra::repository {

// The package manager's list of what is installed: one "{name} {version}" a line.
constexpr std::string_view REGISTRY = "/var/verid/installed";

struct Package {
    std::string name;
    std::string version;

    bool operator==(const Package&) const = default;
};

// The packages that the registry's text names; a line without both words is skipped.
std::vector<Package> parse_registry(std::string_view text);

// The text that `parse_registry` reads back as exactly these packages, or why it would not: a control character
// anywhere, a space in a name, or a version that is empty or ends with a space, which the reader trims. Installers ask
// before they copy anything, so that a package that cannot be recorded is never installed.
base::Result<std::string> format_registry(std::span<const Package> packages);

// A setting of the build, KOVRA_REPOSITORY.
extern const std::string_view DEFAULT_BASE;

// The first line of /etc/verid/sources that is neither blank nor a comment, trimmed.
std::optional<std::string> configured_base();

} // namespace kovra::repository
