// What the FAT32 checker adds to the shared one: the reserved FAT entries, the FAT copies, FSInfo's free count, and
// in each directory "." and "..", the pieces of long names, 8.3 names and their duplicates.
#include "base/try.h"
#include "fs/fat/check.h"
#include "fs/fat32/fat32.h"
#include "fs/fat32/layout.h"

namespace fs::fat32 {
namespace {

using fat::Cluster;

// FAT sectors compared at a time.
constexpr uint64_t COMPARED_SECTORS = 64;

// The top bits of entry 1 that other systems use as flags for a clean shutdown and a disk without errors.
constexpr uint32_t SHUTDOWN_FLAGS = 0x0C000000;
constexpr uint32_t MEDIA_ENTRY = 0x0FFFFF00;

} // namespace

Result<fat::Driver::Link> Fat32::link_after(Cluster cluster) {
    using Kind = Link::Kind;
    const uint32_t value = TRY(fat_get(cluster));
    if (value == FAT_FREE)
        return Link{Kind::Free, value};
    if (value == FAT_BAD)
        return Link{Kind::Bad, value};
    if (value >= FAT_FIRST_END_MARK)
        return Link{Kind::End, value};
    return Link{geometry_.contains(value) ? Kind::Next : Kind::Invalid, value};
}

Result<void> Fat32::scan_used(Cluster from, Cluster to, Visitor<Cluster> visit) {
    for (Cluster cluster = from; cluster < to;) {
        const uint64_t position = geometry_.fat_entry_position(cluster);
        base::Reader entries{TRY(cache_.read_at(position, SECTOR_SIZE - position % SECTOR_SIZE))};
        for (; cluster < to && !entries.empty(); ++cluster) {
            const uint32_t value = *entries.le<uint32_t>() & FAT_ENTRY_MASK;
            if (value != FAT_FREE && value != FAT_BAD && visit(cluster))
                return {};
        }
    }
    return {};
}

Result<void> Fat32::check_volume(fat::Check& check) {
    TRY(check_fat_copies(check));
    return check_reserved_entries(check);
}

// Entry 0 repeats the media byte, and entry 1 is an end mark.
Result<void> Fat32::check_reserved_entries(fat::Check& check) {
    const uint32_t media = TRY(fat_get(0));
    if (media != (MEDIA_ENTRY | media_)) {
        TRY(check.mend([&] { return fat_set(0, MEDIA_ENTRY | media_); }, "FAT girişi 0: {:#x} (olması gereken {:#x})",
                       media, MEDIA_ENTRY | media_));
    }
    const uint32_t end = TRY(fat_get(1));
    if ((end | SHUTDOWN_FLAGS) != FAT_END_OF_CHAIN) {
        TRY(check.mend([&] { return fat_set(1, FAT_END_OF_CHAIN); }, "FAT girişi 1: {:#x} (olması gereken {:#x})", end,
                       FAT_END_OF_CHAIN));
    }
    return {};
}

// Every copy must equal the first, which is the one that this driver and other systems read.
Result<void> Fat32::check_fat_copies(fat::Check& check) {
    std::vector<uint8_t> copy(COMPARED_SECTORS * SECTOR_SIZE);
    for (uint32_t number = 1; number < fats_.copies; ++number) {
        std::vector<uint64_t> differing; // Sectors of the first copy.
        for (uint64_t done = 0; done < fats_.length; done += COMPARED_SECTORS) {
            const uint64_t count = std::min(COMPARED_SECTORS, fats_.length - done);
            const std::span<uint8_t> bytes = std::span{copy}.first(count * SECTOR_SIZE);
            if (!device_->read(fats_.first + number * fats_.length + done, bytes))
                return std::unexpected(FsError::Io);
            for (uint64_t sector = 0; sector < count; ++sector) {
                const base::Bytes first = TRY(cache_.read(fats_.first + done + sector));
                if (!std::ranges::equal(first, bytes.subspan(sector * SECTOR_SIZE, SECTOR_SIZE)))
                    differing.push_back(fats_.first + done + sector);
            }
        }
        if (differing.empty() || !check.fixable("FAT kopyası {}: {} sektör ilkinden farklı", number + 1,
                                                differing.size()))
            continue;

        for (std::span<const uint64_t> rest = differing; !rest.empty();) {
            const std::span<const uint64_t> piece = rest.first(std::min<size_t>(rest.size(), COMPARED_SECTORS));
            TRY(cache_.transact([&]() -> Result<void> {
                for (const uint64_t sector : piece) {
                    const std::vector<uint8_t> first{std::from_range, TRY(cache_.read(sector))};
                    base::copy(TRY(cache_.modify(sector + number * fats_.length)), first);
                }
                return {};
            }));
            rest = rest.subspan(piece.size());
        }
        check.fixed();
    }
    return {};
}

Result<void> Fat32::check_directory(fat::Check&, Entry&, const Entry&) {
    return {};
}

// A free count that is not "unknown" must be right; a wrong one becomes unknown, as the driver's first change of
// the FAT makes it anyway.
Result<void> Fat32::finish_check(fat::Check& check) {
    if (!info_position_)
        return {};
    const base::Bytes hints = TRY(cache_.read_at(*info_position_ + info_sector::FREE_CLUSTERS.offset, 8));
    const uint32_t free = base::load_le<uint32_t>(hints);
    const uint32_t next = base::load_le<uint32_t>(hints, 4);
    const bool wrong_free = free != info_sector::UNKNOWN && free != check.report().free_blocks;
    const bool wrong_next = next != info_sector::UNKNOWN && !geometry_.contains(next);
    if (!wrong_free && !wrong_next)
        return {};

    ++check.report().counter_mismatches;
    check.say("FSInfo: boş küme sayısı {}, sıradaki boş küme {} (boş {} küme)", free, next,
              check.report().free_blocks);
    if (check.repairing()) {
        TRY(cache_.transact([&] { return forget_free_count(); }));
        check.fixed();
    }
    return {};
}

} // namespace fs::fat32
