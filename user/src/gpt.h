// Lays out a whole disk as a GUID partition table, behind a protective MBR.
#pragma once

#include <optional>
#include <vector>

#include "storage/guid.h"
#include "user/src/blockdev.h"

namespace kovra::gpt {

struct PartitionSpec {
    std::optional<uint64_t> size; // in units of 512 bytes; without one, the rest of the disk
    storage::Guid type;
    std::string_view name;
};

// In units of 512 bytes; the last belongs to the partition.
struct Range {
    uint64_t first;
    uint64_t last;

    bool operator==(const Range&) const = default;
};

// Partitions start on 1 MiB boundaries, and their first 64 KiB are erased so that no old file system shows through.
// NoSpace, before anything is written, when they do not fit.
Result<std::vector<Range>> write(const blockdev::BlockFile& disk, std::span<const PartitionSpec> partitions);

} // namespace kovra::gpt
