// What is installed: the records of it, and how it differs from a manifest.
#pragma once

#include <span>

#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// "bilinmiyor" when there is no record.
std::string current_version();

// Records the manifest as the installed one, as far as the records can be written.
void mark_current(const Manifest& manifest);

std::string drivers_text(std::span<const Driver> drivers);

// The entries whose files must be replaced, in order. A file that the installed manifest lists with the same hash,
// and that still has its size, is not read.
std::vector<const Entry*> changed(std::span<const Entry> entries [[clang::lifetimebound]]);

} // namespace kovra::sysupdate
