// Transfers that need not begin or end on a boundary of the device's unit.
#pragma once

#include "base/bytes.h"
#include "storage/block_device.h"

namespace storage {

// `position` counts bytes, and `unit` is the size of what the device's `lba` counts.
Result<void> read_unaligned(BlockDevice& device, uint64_t unit, uint64_t position, base::MutableBytes buffer);

// Reads the first and the last unit to keep their other bytes, and writes nothing when that fails.
Result<void> write_unaligned(BlockDevice& device, uint64_t unit, uint64_t position, base::Bytes bytes);

} // namespace storage
