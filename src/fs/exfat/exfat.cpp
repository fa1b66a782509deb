#include "fs/exfat/exfat.h"

#include <numeric>

#include "base/format.h"
#include "base/math.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fs/exfat/layout.h"
#include "storage/partition_format.h"

namespace fs::exfat {
namespace {

using fat::Cluster;
using fat::ClusterChain;
using fat::Slot;

// The boot region that begins at sector `first` (of 512 bytes), read with sectors of 2^`shift` bytes, if its boot
// sector names the format, and its own sector size, and the region's checksum holds.
std::optional<std::vector<uint8_t>> sound_region(Device& device, uint64_t first, unsigned shift) {
    using namespace boot_sector;
    std::vector<uint8_t> region(REGION_SECTORS << shift);
    if (first + region.size() / SECTOR_SIZE > device.sectors() || !device.read(first, region))
        return std::nullopt;
    const bool named = base::as_text(region).substr(NAME_OFFSET).starts_with(NAME) &&
                       storage::BOOT_SIGNATURE.get(region) == storage::BOOT_SIGNATURE_VALUE;
    if (!named || BYTES_PER_SECTOR_SHIFT.get(region) != shift || !checksum_holds(region, size_t{1} << shift))
        return std::nullopt;
    return region;
}

} // namespace

uint32_t boot_checksum(base::Bytes region, size_t sector_bytes) {
    uint32_t sum = 0;
    for (size_t offset = 0; offset < boot_sector::CHECKSUMMED_SECTORS * sector_bytes; ++offset) {
        if (offset != boot_sector::VOLUME_FLAGS.offset && offset != boot_sector::VOLUME_FLAGS.offset + 1 &&
            offset != boot_sector::PERCENT_IN_USE.offset)
            sum = std::rotr(sum, 1) + region[offset];
    }
    return sum;
}

bool checksum_holds(base::Bytes region, size_t sector_bytes) {
    const uint32_t sum = boot_checksum(region, sector_bytes);
    const base::Bytes stored = region.subspan(boot_sector::CHECKSUMMED_SECTORS * sector_bytes, sector_bytes);
    for (size_t offset = 0; offset < stored.size(); offset += sizeof sum) {
        if (base::load_le<uint32_t>(stored, offset) != sum)
            return false;
    }
    return true;
}

std::vector<char16_t> decompress_upcase(base::Bytes stored) {
    std::vector<char16_t> table(upcase_slot::UNITS);
    std::iota(table.begin(), table.end(), char16_t{0});

    base::Reader values{stored};
    for (size_t unit = 0; unit < table.size() && values.remaining() >= sizeof(uint16_t);) {
        const uint16_t value = *values.le<uint16_t>();
        if (const auto skipped = value == upcase_slot::SKIP ? values.le<uint16_t>() : std::nullopt)
            unit += *skipped;
        else
            table[unit++] = value;
    }
    return table;
}

Result<std::unique_ptr<Exfat>> Exfat::mount(std::shared_ptr<Device> device, fat::Clock clock, std::string* why) {
    using namespace boot_sector;
    using fat::refused;
    std::array<uint8_t, SECTOR_SIZE> boot{};
    if (!device->read(0, boot))
        return refused(FsError::Io, why, "önyükleme kesimi okunamadı");
    const bool named = base::as_text(boot).substr(NAME_OFFSET).starts_with(NAME) &&
                       storage::BOOT_SIGNATURE.get(boot) == storage::BOOT_SIGNATURE_VALUE;

    // A first region whose signature or checksum fails gives way to a sound copy, which follows it.
    bool from_copy = false;
    const unsigned stored_shift = BYTES_PER_SECTOR_SHIFT.get(boot);
    const bool main_sound = named && stored_shift >= MIN_SECTOR_SHIFT && stored_shift <= MAX_SECTOR_SHIFT &&
                            sound_region(*device, 0, stored_shift);
    for (unsigned shift = MIN_SECTOR_SHIFT; shift <= MAX_SECTOR_SHIFT && !main_sound && !from_copy; ++shift) {
        if (const auto copy = sound_region(*device, (REGION_SECTORS << shift) / SECTOR_SIZE, shift)) {
            base::copy(boot, std::span{*copy}.first(SECTOR_SIZE));
            from_copy = true;
        }
    }
    if (!named && !from_copy) {
        // Without its name the volume is not exFAT, and the reason is for the driver whose own it is.
        if (!base::as_text(boot).substr(NAME_OFFSET).starts_with(NAME))
            return std::unexpected(FsError::NotSupported);
        return refused(FsError::NotSupported, why,
                       base::format("önyükleme kesimi: imzası {:#06x}, yedeği de sağlam değil",
                                    storage::BOOT_SIGNATURE.get(boot)));
    }

    const unsigned sector_shift = BYTES_PER_SECTOR_SHIFT.get(boot);
    const unsigned cluster_shift = sector_shift + SECTORS_PER_CLUSTER_SHIFT.get(boot);
    if (sector_shift < MIN_SECTOR_SHIFT || sector_shift > MAX_SECTOR_SHIFT)
        return refused(FsError::Corrupt, why,
                       base::format("önyükleme kesimi: sektör boyu kaydırması {} ({} ile {} arası olmalı)",
                                    sector_shift, MIN_SECTOR_SHIFT, MAX_SECTOR_SHIFT));
    if (cluster_shift > MAX_CLUSTER_SHIFT)
        return refused(FsError::Corrupt, why,
                       base::format("önyükleme kesimi: küme boyu kaydırması {} (en çok {})",
                                    SECTORS_PER_CLUSTER_SHIFT.get(boot), MAX_CLUSTER_SHIFT - sector_shift));

    const Geometry geometry{
        .fat_position = uint64_t{FAT_OFFSET.get(boot)} << sector_shift,
        .heap_position = uint64_t{CLUSTER_HEAP_OFFSET.get(boot)} << sector_shift,
        .cluster_bytes = 1u << cluster_shift,
        .cluster_count = CLUSTER_COUNT.get(boot),
        .root_cluster = ROOT_CLUSTER.get(boot),
        .max_file_size = UINT64_MAX,
    };
    if (geometry.cluster_count > MAX_CLUSTERS)
        return refused(
            FsError::Corrupt, why,
            base::format("önyükleme kesimi: küme sayısı {} (en çok {})", geometry.cluster_count, MAX_CLUSTERS));
    if (!geometry.contains(geometry.root_cluster))
        return refused(FsError::Corrupt, why,
                       base::format("önyükleme kesimi: kök dizinin kümesi {} birimin dışında ({} küme)",
                                    geometry.root_cluster, geometry.cluster_count));
    if (geometry.fat_position == 0 || geometry.fat_entry_position(geometry.end()) > geometry.heap_position)
        return refused(FsError::Corrupt, why,
                       base::format("önyükleme kesimi: FAT sektör {} ile küme alanı sektör {} arasına sığmıyor",
                                    FAT_OFFSET.get(boot), CLUSTER_HEAP_OFFSET.get(boot)));
    if (geometry.cluster_position(geometry.end()) / SECTOR_SIZE > device->sectors())
        return refused(
            FsError::Corrupt, why,
            base::format("önyükleme kesimi: küme alanı aygıtın sonunu aşıyor ({} küme)", geometry.cluster_count));

    std::unique_ptr<Exfat> volume{new Exfat{std::move(device), geometry, {}, clock}};
    volume->sector_shift_ = sector_shift;
    volume->boot_from_copy_ = from_copy;
    TRY(volume->read_root_slots(why));
    volume->look_for_in_use_mark();
    return volume;
}

std::string Exfat::copy_in_use() const {
    return boot_from_copy_ ? base::format("the boot region's copy in sector {}", boot_sector::REGION_SECTORS)
                           : std::string{};
}

// Every slot of the root directory up to its end; `visit` answers true to stop.
Result<void> Exfat::scan_root_slots(base::FunctionRef<Result<bool>(uint64_t position, const Slot& slot)> visit) {
    Entry directory = root();
    const uint64_t slot_count = TRY(directory_bytes(directory)) / fat::SLOT_SIZE;
    for (uint64_t index = 0; index < slot_count; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const Slot slot = TRY(read_slot(position));
        if (slot.front() == fat::END_OF_DIRECTORY || TRY(visit(position, slot)))
            break;
    }
    return {};
}

// Finds the bitmap, the up-case table and the label. Of two slots of a kind the first counts, unless its first
// cluster lies outside the heap and a later one's does not: a damaged type byte may make any slot look like one of
// them, and other systems read such a volume by the first.
Result<void> Exfat::read_root_slots(std::string* why) {
    using fat::refused;
    Slot bitmap{};
    Slot upcase{};
    const auto take = [&](Slot& chosen, std::optional<uint64_t>& chosen_position, uint64_t position, const Slot& slot) {
        if (!chosen_position ||
            (!geometry_.contains(FIRST_CLUSTER.get(chosen)) && geometry_.contains(FIRST_CLUSTER.get(slot)))) {
            chosen = slot;
            chosen_position = position;
        }
    };
    // The flag of the second bitmap means something only where there are two; with one FAT, there is one bitmap.
    const bool two_fats = boot_sector::FAT_COUNT.get(TRY(cache_.read(0))) == 2;
    const auto scanned = scan_root_slots([&](uint64_t position, const Slot& slot) -> Result<bool> {
        if (slot.front() == type::BITMAP &&
            !(two_fats && (bitmap_slot::FLAGS.get(slot) & bitmap_slot::SECOND_BITMAP))) {
            take(bitmap, bitmap_slot_, position, slot);
        } else if (slot.front() == type::UPCASE_TABLE) {
            take(upcase, upcase_slot_, position, slot);
        } else if (slot.front() == type::LABEL) {
            label_ = base::utf8::from_utf16(
                read_units(slot, std::min<size_t>(label_slot::LENGTH.get(slot), label_slot::MAX_UNITS)));
        }
        return false;
    });
    if (!scanned)
        return refused(scanned.error(), why,
                       base::format("kök dizin (küme {}) okunamadı: FAT zinciri {}", geometry_.root_cluster,
                                    scanned.error() == FsError::Io ? "okunamıyor" : "bozuk"));

    if (!bitmap_slot_)
        return refused(FsError::Corrupt, why, "kök dizinde bit eşlemi kaydı yok");
    if (!geometry_.contains(FIRST_CLUSTER.get(bitmap)))
        return refused(FsError::Corrupt, why,
                       base::format("bit eşleminin ilk kümesi {} birimin dışında", FIRST_CLUSTER.get(bitmap)));
    if (const auto loaded = load_bitmap(bitmap); !loaded)
        return refused(loaded.error(), why, "bit eşlemi okunamadı");
    if (const auto loaded = load_upcase(upcase); !loaded)
        return refused(loaded.error(), why, "büyük harf tablosu okunamadı");
    return {};
}

// The bitmap and the up-case table lie in clusters that follow each other, as the systems that format and read
// volumes lay them out. Their FAT entries only repeat that, and are not followed. A length past the heap stops at its
// end.
Result<ClusterChain> Exfat::table_clusters(Cluster first, uint64_t bytes) const {
    if (!geometry_.contains(first))
        return std::unexpected(FsError::Corrupt);
    ClusterChain chain;
    TRY(chain.append(first, std::min<uint64_t>(std::max<uint64_t>(base::div_ceil(bytes, geometry_.cluster_bytes), 1),
                                               geometry_.end() - first)));
    return chain;
}

uint64_t Exfat::bitmap_bytes() const {
    return base::div_ceil(uint64_t{geometry_.cluster_count}, 8);
}

Result<void> Exfat::load_bitmap(const Slot& slot) {
    bitmap_ = TRY(table_clusters(FIRST_CLUSTER.get(slot), std::min(DATA_LENGTH.get(slot), bitmap_bytes())));
    set_bitmap_length(DATA_LENGTH.get(slot));
    return {};
}

void Exfat::set_bitmap_length(uint64_t bytes) {
    bytes = std::min(bytes, geometry_.bytes_of(bitmap_.size()));
    bitmap_end_ = fat::FIRST_CLUSTER + std::min<uint64_t>(8 * bytes, geometry_.cluster_count);
}

// Without a table, names are compared exactly.
Result<void> Exfat::load_upcase(const Slot& slot) {
    std::vector<uint8_t> stored;
    if (FIRST_CLUSTER.get(slot) >= fat::FIRST_CLUSTER) {
        const uint64_t length = std::min(DATA_LENGTH.get(slot), upcase_slot::MAX_BYTES);
        const ClusterChain chain = TRY(table_clusters(FIRST_CLUSTER.get(slot), length));
        stored.resize(std::min(length, geometry_.bytes_of(chain.size())));
        TRY(read_chain_bytes(chain, 0, stored));
    }
    upcase_ = decompress_upcase(stored);
    return {};
}

Result<ClusterChain> Exfat::load_chain(const Entry& entry) {
    const fat::Allocation& data = entry.data;
    if (data.first_cluster < fat::FIRST_CLUSTER)
        return ClusterChain{};
    if (!data.no_fat_chain)
        return follow_fat(data.first_cluster);

    const uint64_t count = base::div_ceil(std::max({data.size, data.valid_size, uint64_t{1}}), geometry_.cluster_bytes);
    if (!storage::fits(data.first_cluster, count, geometry_.end()))
        return std::unexpected(FsError::Corrupt);

    ClusterChain chain;
    TRY(chain.append(data.first_cluster, count));
    return chain;
}

Result<std::optional<Cluster>> Exfat::next_cluster(Cluster cluster) {
    const auto value =
        base::load_le<uint32_t>(TRY(cache_.read_at(geometry_.fat_entry_position(cluster), sizeof(Cluster))));
    return geometry_.contains(value) ? std::optional{value} : std::nullopt;
}

Result<void> Exfat::fat_set(Cluster cluster, uint32_t value) {
    base::store_le<uint32_t>(TRY(cache_.modify_allocation_at(geometry_.fat_entry_position(cluster), sizeof(Cluster))),
                             0, value);
    names_.forget_chains(cluster);
    return {};
}

Result<void> Exfat::scan_free(Cluster from, Cluster to, Visitor<Cluster> visit) {
    return scan_bits(from, to, false, visit);
}

// Clusters from `bitmap_end_` on have no bit, and are visited as neither.
Result<void> Exfat::scan_bits(Cluster from, Cluster to, bool used, Visitor<Cluster> visit) {
    const uint64_t end = base::saturating_sub(std::min(to, bitmap_end_), fat::FIRST_CLUSTER);
    for (uint64_t bit = from - fat::FIRST_CLUSTER; bit < end;) {
        const base::Bytes sector = TRY(cache_.read(TRY(position_in(bitmap_, bit / 8)) / SECTOR_SIZE));
        for (const uint64_t stop = std::min(end, base::align_up(bit + 1, 8 * SECTOR_SIZE)); bit < stop; ++bit) {
            if ((sector[bit / 8 % SECTOR_SIZE] >> (bit % 8) & 1) == used && visit(bit + fat::FIRST_CLUSTER))
                return {};
        }
    }
    return {};
}

// Another system would otherwise trust a share of used clusters that this one's changes have made wrong. The change
// is part of the operation under way, so it is undone with it.
Result<void> Exfat::forget_percent_in_use() {
    if (boot_sector::PERCENT_IN_USE.get(TRY(cache_.read(0))) == boot_sector::PERCENT_UNKNOWN)
        return {};
    boot_sector::PERCENT_IN_USE.set(TRY(cache_.modify(0)), boot_sector::PERCENT_UNKNOWN);
    return {};
}

// Only the first boot sector carries the mark, outside the region's checksum; its copy keeps what it was formatted
// with.
Result<bool> Exfat::in_use_mark() {
    return (boot_sector::VOLUME_FLAGS.get(TRY(cache_.read(0))) & boot_sector::VOLUME_DIRTY) != 0;
}

Result<void> Exfat::set_in_use_mark(bool in_use) {
    const base::MutableBytes boot = TRY(cache_.modify(0));
    const uint16_t flags = boot_sector::VOLUME_FLAGS.get(boot) & ~boot_sector::VOLUME_DIRTY;
    boot_sector::VOLUME_FLAGS.set(boot, flags | (in_use ? boot_sector::VOLUME_DIRTY : 0));
    return {};
}

Result<void> Exfat::mark(const ClusterChain& clusters, bool used) {
    TRY(forget_percent_in_use());
    for (const ClusterChain::Run& run : clusters.runs()) {
        for (Cluster cluster = run.first; cluster < std::min(run.end(), bitmap_end_); ++cluster) {
            const uint32_t bit = cluster - fat::FIRST_CLUSTER;
            uint8_t& byte = TRY(cache_.modify_allocation_at(TRY(position_in(bitmap_, bit / 8)), 1)).front();
            byte = (byte & ~(1 << bit % 8)) | used << bit % 8;
        }
    }
    return {};
}

// A file stays out of the FAT for as long as its clusters follow each other. The root directory has no entry to say
// so, and always has its chain in the FAT; so does whatever is given clusters that start where the root's do.
Result<void> Exfat::attach(fat::Allocation& data, const ClusterChain& chain, const ClusterChain& added) {
    TRY(mark(added, true));

    const bool in_fat = chain.empty() && data.first_cluster == geometry_.root_cluster;
    const bool was_contiguous = chain.empty() || data.no_fat_chain;
    data.no_fat_chain =
        !in_fat && was_contiguous && added.runs().size() == 1 && (chain.empty() || added.front() == chain.back() + 1);
    if (data.no_fat_chain)
        return {};

    const auto link = [&](Cluster cluster, uint32_t next) { return fat_set(cluster, next); };
    TRY(for_each_link(added, FAT_END_OF_CHAIN, link));
    return was_contiguous ? for_each_link(chain, added.front(), link) : fat_set(chain.back(), added.front());
}

Result<void> Exfat::free_chain(const fat::Allocation& data, const ClusterChain& chain) {
    if (!data.no_fat_chain)
        TRY(for_each_link(chain, FAT_FREE, [&](Cluster cluster, uint32_t) { return fat_set(cluster, FAT_FREE); }));
    return mark(chain, false);
}

} // namespace fs::exfat
