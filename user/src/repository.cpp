#include "user/src/repository.h"

#include "base/text.h"
#include "user/src/fs.h"

namespace kovra::repository {

constexpr std::string_view DEFAULT_BASE = KOVRA_REPOSITORY;

std::optional<std::string> configured_base() {
    const std::string sources = fs::read_text("/etc/verid/sources").value_or("");
    for (const std::string_view line : base::lines(sources)) {
        if (const std::string_view address = base::trim(line); !address.empty() && !address.starts_with('#'))
            return std::string(address);
    }
    return std::nullopt;
}

} // namespace kovra::repository
