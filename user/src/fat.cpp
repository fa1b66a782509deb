#include "user/src/fat.h"

#include "base/math.h"
#include "fs/fat32/layout.h"
#include "storage/partition_format.h"

namespace kovra::fat {
namespace {

using namespace ::fs::fat32;

constexpr std::string_view LABEL = "KOVRAEFI   ";
constexpr uint8_t VOLUME_LABEL_ATTRIBUTE = 0x08;
constexpr uint8_t FIXED_DISK = 0xF8;

constexpr uint64_t INFO = 1;
constexpr uint64_t BACKUP = 6; // of the boot sector and, behind it, of FSInfo
constexpr uint64_t RESERVED = 32;
constexpr uint64_t FATS = 2;
constexpr uint32_t ROOT = 2;

// A volume with fewer clusters is FAT16 by definition, whatever its boot sector says.
constexpr uint64_t LEAST_CLUSTERS = 65'525;

struct ClusterRule {
    uint64_t largest_volume;
    uint64_t cluster_size;
};

constexpr ClusterRule CLUSTER_RULES[] = {
    {260 * base::MIB, 512}, {8 * base::GIB, 4096}, {16 * base::GIB, 8192}, {32 * base::GIB, 16384}, {UINT64_MAX, 32768},
};

// Counts are in the device's own sectors.
struct Layout {
    uint64_t sector_size;
    uint64_t sectors;
    uint64_t sectors_per_cluster;
    uint64_t sectors_per_fat;

    uint64_t first_data_sector() const { return RESERVED + FATS * sectors_per_fat; }
    uint64_t clusters() const { return base::saturating_sub(sectors, first_data_sector()) / sectors_per_cluster; }
};

base::Result<Layout> plan(uint64_t sector_size, uint64_t sectors) {
    if (sectors <= RESERVED + FATS)
        return std::unexpected("FAT32 için aygıt çok küçük");

    const auto* rule = std::ranges::lower_bound(CLUSTER_RULES, sectors * sector_size, {}, &ClusterRule::largest_volume);
    const uint64_t per_cluster = std::max<uint64_t>(rule->cluster_size / sector_size, 1);
    const uint64_t covered_by_fat_sector = (sector_size / 2 * per_cluster + FATS) / 2;
    const Layout layout{sector_size, sectors, per_cluster, base::div_ceil(sectors - RESERVED, covered_by_fat_sector)};

    if (layout.clusters() >= LEAST_CLUSTERS)
        return layout;
    return std::unexpected(sector_size == blockdev::UNIT
                               ? "FAT32 için aygıt çok küçük (en az 33 MiB)"
                               : "FAT32 için aygıt çok küçük (4K sektörlü diskte en az 260 MiB)");
}

std::vector<uint8_t> make_boot_sector(const Layout& layout) {
    using namespace boot_sector;
    constexpr std::string_view JUMP_AND_MAKER = "\xEB\x58\x90KOVRAOS ";

    std::vector<uint8_t> sector(layout.sector_size);
    base::copy(sector, base::as_bytes(JUMP_AND_MAKER));
    BYTES_PER_SECTOR.set(sector, layout.sector_size);
    SECTORS_PER_CLUSTER.set(sector, layout.sectors_per_cluster);
    RESERVED_SECTORS.set(sector, RESERVED);
    FAT_COUNT.set(sector, FATS);
    MEDIA.set(sector, FIXED_DISK);
    SECTORS_PER_TRACK.set(sector, 63);
    HEADS.set(sector, 255);
    TOTAL_SECTORS_32.set(sector, std::min<uint64_t>(layout.sectors, UINT32_MAX));
    SECTORS_PER_FAT.set(sector, layout.sectors_per_fat);
    ROOT_CLUSTER.set(sector, ROOT);
    INFO_SECTOR.set(sector, INFO);
    BACKUP_SECTOR.set(sector, BACKUP);
    DRIVE_NUMBER.set(sector, 0x80);
    EXTENDED_SIGNATURE.set(sector, 0x29);
    SERIAL_NUMBER.set(sector, base::load_le<uint32_t>(blockdev::random16()));
    base::copy(std::span(sector).subspan(LABEL_OFFSET), base::as_bytes(LABEL));
    base::copy(std::span(sector).subspan(TYPE_OFFSET), base::as_bytes("FAT32   "));
    storage::BOOT_SIGNATURE.set(sector, storage::BOOT_SIGNATURE_VALUE);
    return sector;
}

std::vector<uint8_t> make_info_sector(const Layout& layout) {
    using namespace info_sector;
    std::vector<uint8_t> sector(layout.sector_size);
    LEAD_SIGNATURE.set(sector, LEAD_SIGNATURE_VALUE);
    MIDDLE_SIGNATURE.set(sector, MIDDLE_SIGNATURE_VALUE);
    FREE_CLUSTERS.set(sector, UNKNOWN);
    NEXT_FREE.set(sector, UNKNOWN);
    storage::BOOT_SIGNATURE.set(sector, storage::BOOT_SIGNATURE_VALUE);
    return sector;
}

// Two reserved entries, then the root directory's chain of one cluster.
std::vector<uint8_t> make_fat_start(const Layout& layout) {
    base::Writer entries;
    entries.le<uint32_t>((FAT_ENTRY_MASK & ~0xFF) | FIXED_DISK)
        .le<uint32_t>(FAT_END_OF_CHAIN)
        .le<uint32_t>(FAT_END_OF_CHAIN);
    return entries.zeros(layout.sector_size - entries.size()).finish();
}

std::vector<uint8_t> make_root_directory(const Layout& layout) {
    std::vector<uint8_t> cluster(layout.sectors_per_cluster * layout.sector_size);
    base::copy(cluster, base::as_bytes(LABEL));
    short_slot::ATTRIBUTES.set(cluster, VOLUME_LABEL_ATTRIBUTE);
    return cluster;
}

Result<> write_volume(const blockdev::BlockFile& partition, const Layout& layout) {
    const uint64_t units = partition.units_per_sector();
    TRY(partition.zero(0, layout.first_data_sector() * units));

    const auto boot = make_boot_sector(layout);
    for (const uint64_t copy : {uint64_t{0}, BACKUP}) {
        TRY(partition.write_at(copy * units, boot));
        TRY(partition.write_at((copy + INFO) * units, make_info_sector(layout)));
    }
    for (uint64_t copy = 0; copy < FATS; ++copy)
        TRY(partition.write_at((RESERVED + copy * layout.sectors_per_fat) * units, make_fat_start(layout)));
    return partition.write_at(layout.first_data_sector() * units, make_root_directory(layout));
}

} // namespace

base::Result<> format(const blockdev::BlockFile& partition) {
    const Layout layout = TRY(plan(partition.sector_size(), partition.sectors() / partition.units_per_sector()));
    TRY_OR(write_volume(partition, layout), "aygıta yazılamadı");
    return {};
}

} // namespace kovra::fat
