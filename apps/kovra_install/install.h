// Everything that is done to the chosen disk.
#pragma once

#include "apps/kovra_install/outcome.h"
#include "user/src/system.h"

namespace kovra_install {

// Erases the disk and puts the running system on it, printing its progress. A failure undoes nothing, but leaves
// nothing mounted; the installation can simply be run again.
Outcome<> install(const kovra::system::Storage& storage, const std::string& disk);

} // namespace kovra_install
