// Start-up of the storage stack.
#pragma once

#include "kernel/initcall.h"

namespace storage {

// Probes the ATA, AHCI and NVMe controllers, in that order, and publishes the volumes of their disks.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace storage
