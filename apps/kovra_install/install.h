// Everything that is done to the chosen disk.
#pragma once

#include <functional>
#include <string>

#include "apps/kovra_install/outcome.h"
#include "user/src/system.h"

namespace kovra_install {

// The EFI partition, in MiB: FAT32 needs a least number of clusters, and a cluster is at least a sector.
uint64_t efi_mib(uint64_t sector_size);

// The smallest disk that holds the layout: the partition table, the EFI partition, and a root as large as the one
// that the smallest disk of 512-byte sectors, 256 MiB, leaves.
uint64_t smallest_disk(uint64_t sector_size);

// Whether both disks are still there; it is asked before each step that writes, so that nothing is written once
// either has gone.
using Present = std::function<Outcome<>()>;

// Erases the disk and puts the running system on it, printing its progress. A failure undoes nothing, but leaves
// nothing mounted; the installation can simply be run again.
Outcome<> install(const kovra::system::Storage& storage, const std::string& disk, const Present& present);

} // namespace kovra_install
