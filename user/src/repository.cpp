#include "user/src/repository.h"

#include "base/format.h"
#include "base/key_value.h"
#include "base/text.h"
#include "user/src/fs.h"

namespace kovra::repository {

constexpr std::string_view DEFAULT_BASE = KOVRA_REPOSITORY;

std::vector<Package> parse_registry(std::string_view text) {
    std::vector<Package> packages;
    for (const std::string_view line : base::lines(text)) {
        if (const auto fields = base::split_once(base::trim(line), " "))
            packages.push_back({std::string(fields->first), std::string(fields->second)});
    }
    return packages;
}

base::Result<std::string> format_registry(std::span<const Package> packages) {
    std::string text;
    for (const Package& package : packages) {
        const std::string line = base::format("{} {}\n", package.name, package.version);
        // The reader is the judge of the rest: a name with a space, or a version it trims or cannot find.
        if (!base::is_plain_field(line.substr(0, line.size() - 1)) || parse_registry(line) != std::vector{package})
            return std::unexpected("a package's name or version cannot be recorded");
        text += line;
    }
    return text;
}

std::optional<std::string> configured_base() {
    const std::string sources = fs::read_text("/etc/verid/sources").value_or("");
    for (const std::string_view line : base::lines(sources)) {
        if (const std::string_view address = base::trim(line); !address.empty() && !address.starts_with('#'))
            return std::string(address);
    }
    return std::nullopt;
}

} // namespace kovra::repository
