// Finds the root partition of the disk that the loader was started from, so that with two Kovra disks in one machine
// each kernel mounts its own.
#pragma once

#include "loader/view.h"

namespace loader {

// Appends "root=PARTUUID=…", or nothing when the disk has no such partition.
void name_root_partition(CommandLine& cmdline);

} // namespace loader
