// Which release is newer. Versions are dotted decimal numbers ("0.9.10"): each number counts on its own, so 0.10 comes
// after 0.9, and numbers left out count as 0, so 1.2 and 1.2.0 are the same release.
#pragma once

#include <compare>
#include <optional>

#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// Nothing when either is not a dotted version.
std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right);

// A signed manifest stays valid for ever, so whoever stands between the machine and the repository can offer an old
// one again. These refuse it unless its release is newer than the one installed; a system whose record of it is
// missing, unreadable or no version refuses every release, since otherwise removing the record would take any.
Outcome<> refuse_older(const Manifest& manifest);
Outcome<> refuse_unless_newer(const Manifest& manifest);

} // namespace kovra::sysupdate
