#include "fs/fat32/fat32.h"

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fs/fat32/boot.h"
#include "fs/fat32/layout.h"
#include "storage/partition_format.h"

namespace fs::fat32 {
namespace {

using fat::Cluster;
using fat::ClusterChain;

bool ends_chain(uint32_t value) {
    return value < fat::FIRST_CLUSTER || value >= FAT_FIRST_END_MARK;
}

} // namespace

Result<std::unique_ptr<Fat32>> Fat32::mount(std::shared_ptr<Device> device, fat::Clock clock, std::string* why) {
    using namespace boot_sector;
    const BootChoice choice = TRY(choose_boot_sector(*device, why));
    const BootSector& boot = choice.boot;
    const Layout layout = *layout_of(boot, device->sectors());

    // From here on everything counts 512-byte sectors.
    const Geometry geometry{
        .fat_position = layout.fats.first * SECTOR_SIZE,
        .heap_position = layout.data_start * SECTOR_SIZE,
        .cluster_bytes = static_cast<uint32_t>(layout.cluster_sectors * SECTOR_SIZE),
        .cluster_count = layout.cluster_count,
        .root_cluster = layout.root_cluster,
        .max_file_size = UINT32_MAX,
        .max_directory_bytes = MAX_DIRECTORY_SLOTS * fat::SLOT_SIZE,
    };

    // A sector in the reserved area that carries its three signatures; anything else is left alone.
    const uint64_t info_sector = INFO_SECTOR.get(boot) * layout.ratio;
    std::array<uint8_t, SECTOR_SIZE> info{};
    const bool in_reserved = info_sector != 0 && info_sector + layout.ratio <= layout.fats.first;
    const bool has_info = in_reserved && device->read(info_sector, info) &&
                          info_sector::LEAD_SIGNATURE.get(info) == info_sector::LEAD_SIGNATURE_VALUE &&
                          info_sector::MIDDLE_SIGNATURE.get(info) == info_sector::MIDDLE_SIGNATURE_VALUE &&
                          info_sector::TRAIL_SIGNATURE.get(info) == info_sector::TRAIL_SIGNATURE_VALUE;

    std::unique_ptr<Fat32> volume{new Fat32{device, geometry, layout.fats, clock}};
    volume->device_ = std::move(device);
    volume->fats_ = layout.fats;
    volume->media_ = MEDIA.get(boot);
    volume->boot_ = choice;
    if (has_info)
        volume->info_position_ = info_sector * SECTOR_SIZE;
    else if (in_reserved && info_sector != BACKUP_SECTOR.get(boot) * layout.ratio)
        volume->info_place_ = info_sector * SECTOR_SIZE;
    volume->label_ =
        base::trim_end(base::utf8::checked(std::span{boot}.subspan(LABEL_OFFSET, LABEL_SIZE)).value_or(""));
    volume->look_for_in_use_mark();
    return volume;
}

std::string Fat32::copy_in_use() const {
    return boot_.from_copy ? base::format("the boot sector's copy in sector {}", *boot_.copy_sector) : std::string{};
}

Result<uint32_t> Fat32::fat_get(Cluster cluster) {
    const base::Bytes word = TRY(cache_.read_at(geometry_.fat_entry_position(cluster), sizeof(Cluster)));
    return base::load_le<uint32_t>(word) & FAT_ENTRY_MASK;
}

// Another system would otherwise trust a count that this one's changes have made wrong. The change is part of the
// operation under way, so it is undone with it.
Result<void> Fat32::forget_free_count() {
    if (!info_position_)
        return {};
    const uint64_t position = *info_position_ + info_sector::FREE_CLUSTERS.offset;
    const base::Bytes hints = TRY(cache_.read_at(position, 2 * sizeof(uint32_t)));
    if (base::load_le<uint32_t>(hints) == info_sector::UNKNOWN &&
        base::load_le<uint32_t>(hints, 4) == info_sector::UNKNOWN)
        return {};

    const base::MutableBytes changed = TRY(cache_.modify_at(position, 2 * sizeof(uint32_t)));
    base::store_le<uint32_t>(changed, 0, info_sector::UNKNOWN);
    base::store_le<uint32_t>(changed, 4, info_sector::UNKNOWN);
    return {};
}

// In every FAT copy, as the cache writes each of them alike. What errors the last mount met stays said.
Result<bool> Fat32::in_use_mark() {
    return !(TRY(fat_get(1)) & CLEAN_FLAG);
}

Result<void> Fat32::set_in_use_mark(bool in_use) {
    const base::MutableBytes word = TRY(cache_.modify_at(geometry_.fat_entry_position(1), sizeof(Cluster)));
    const uint32_t rest = base::load_le<uint32_t>(word) & ~CLEAN_FLAG;
    base::store_le<uint32_t>(word, 0, rest | (in_use ? 0 : CLEAN_FLAG));
    return {};
}

Result<void> Fat32::fat_set(Cluster cluster, uint32_t value) {
    TRY(forget_free_count());
    const base::MutableBytes word =
        TRY(cache_.modify_allocation_at(geometry_.fat_entry_position(cluster), sizeof(Cluster)));
    base::store_le<uint32_t>(word, 0, (base::load_le<uint32_t>(word) & ~FAT_ENTRY_MASK) | value);
    names_.forget_chains(cluster);
    return {};
}

Result<ClusterChain> Fat32::load_chain(const Entry& entry) {
    if (ends_chain(entry.data.first_cluster) && !entry.is_directory())
        return ClusterChain{};
    return follow_fat(entry.data.first_cluster);
}

Result<std::optional<Cluster>> Fat32::next_cluster(Cluster cluster) {
    const uint32_t value = TRY(fat_get(cluster));
    return ends_chain(value) ? std::nullopt : std::optional{value};
}

Result<void> Fat32::scan_free(Cluster from, Cluster to, Visitor<Cluster> visit) {
    for (Cluster cluster = from; cluster < to;) {
        const uint64_t position = geometry_.fat_entry_position(cluster);
        base::Reader entries{TRY(cache_.read_at(position, SECTOR_SIZE - position % SECTOR_SIZE))};
        for (; cluster < to && !entries.empty(); ++cluster) {
            if ((*entries.le<uint32_t>() & FAT_ENTRY_MASK) == FAT_FREE && visit(cluster))
                return {};
        }
    }
    return {};
}

Result<void> Fat32::attach(fat::Allocation&, const ClusterChain& chain, const ClusterChain& added) {
    TRY(for_each_link(added, FAT_END_OF_CHAIN, [&](Cluster cluster, uint32_t next) { return fat_set(cluster, next); }));
    return chain.empty() ? Result<void>{} : fat_set(chain.back(), added.front());
}

Result<void> Fat32::free_chain(const fat::Allocation&, const ClusterChain& chain) {
    return for_each_link(chain, FAT_FREE, [&](Cluster cluster, uint32_t) { return fat_set(cluster, FAT_FREE); });
}

} // namespace fs::fat32
