// Which boot sector a FAT32 volume is read by: the first, or the copy that formatters keep in the reserved area.
// One byte of damage to the layout that the first gives would otherwise send every read and every repair to the
// wrong sectors, so where the two differ, each is weighed against what the volume itself shows.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "fs/block_cache.h"
#include "fs/device.h"
#include "fs/error.h"

namespace fs::fat32 {

using BootSector = std::array<uint8_t, SECTOR_SIZE>;

// What a boot sector says, in 512-byte sectors.
struct Layout {
    uint64_t ratio;            // 512-byte sectors per sector of the volume.
    BlockCache::Mirror fats;   // The FAT copies.
    uint64_t cluster_sectors;
    uint64_t total;            // Sectors of the volume.
    uint64_t data_start;       // Of cluster 2.
    uint32_t cluster_count;
    uint32_t root_cluster;

    bool operator==(const Layout& other) const {
        return ratio == other.ratio && fats.first == other.fats.first && fats.length == other.fats.length &&
               fats.copies == other.fats.copies && cluster_sectors == other.cluster_sectors && total == other.total &&
               data_start == other.data_start && cluster_count == other.cluster_count &&
               root_cluster == other.root_cluster;
    }
};

// A boot sector that this driver reads, and the layout that it gives on a device of `sectors`; nothing for one whose
// layout cannot be.
std::optional<Layout> layout_of(const BootSector& boot, uint64_t sectors);

struct BootChoice {
    BootSector boot;     // The one to read the volume by.
    BootSector main;     // Sector 0 as it is.
    std::optional<uint64_t> copy_sector; // Where the copy lies or belongs, in 512-byte sectors.
    std::optional<BootSector> copy;      // As it is, where it holds a boot sector.
    bool from_copy = false;
    std::string fault; // What is wrong with the boot sector, when the copy is taken.
    // Why neither can be trusted over the other, when the two give different layouts that the volume bears out
    // equally well. The volume is then read by the first, and not repaired.
    std::optional<std::string> doubt;
};

// `NotSupported` when neither sector holds a FAT32 boot sector. Where it refuses, `why` gets a line that names the
// sector and the field.
Result<BootChoice> choose_boot_sector(Device& device, std::string* why = nullptr);

} // namespace fs::fat32
