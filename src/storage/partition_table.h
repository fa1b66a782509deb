// Reads a disk's MBR or GPT. Nothing is written, and neither checksums nor the backup table are looked at.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "storage/block_device.h"
#include "storage/guid.h"

namespace storage {

struct TableEntry {
    struct Guids {
        Guid type;
        Guid unique;
    };

    std::string_view kind;      // Such as "Linux root" or "FAT32".
    uint64_t index;             // The slot in the table, from 1.
    uint64_t start;             // In 512-byte sectors.
    uint64_t length;            // In 512-byte sectors.
    std::optional<Guids> guids; // GPT only.
};

// The usable partitions in table order; none when the disk holds a file system directly or its table is unusable.
// Fails only when sector 0 cannot be read.
Result<std::vector<TableEntry>> read_partition_table(BlockDevice& disk);

} // namespace storage
