// Copies the running system's files, with their modes and owners, onto the new root.
#pragma once

#include <span>

#include "apps/kovra_install/outcome.h"

namespace kovra_install {

struct CopyStats {
    uint64_t files = 0;
    uint64_t directories = 0;
    uint64_t bytes = 0;
};

// Copies what is below `source` to the same path below `target_root`. It leaves out the paths in `skipped` and what
// belongs to this machine alone (`abi::MACHINE_OWN` among it), and stops at the first failure.
Outcome<CopyStats> copy_tree(std::string_view source, std::string_view target_root,
                             std::span<const std::string> skipped);

} // namespace kovra_install
