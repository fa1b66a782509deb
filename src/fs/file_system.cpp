#include "fs/file_system.h"

#include "fs/exfat/exfat.h"
#include "fs/ext2_volume.h"
#include "fs/fat32/fat32.h"
#include "fs/fat_volume.h"
#include "fs/findings.h"
#include "fs/held_writes.h"
#include "fs/path.h"

namespace fs {
namespace {

constinit std::atomic<uint64_t> LAST_SERIAL{0};

} // namespace

FileSystem::FileSystem(Origin origin)
    : origin_(std::move(origin)), serial_(LAST_SERIAL.fetch_add(1, std::memory_order_relaxed) + 1) {}

uint32_t FileSystem::change_key(std::string_view name) const {
    uint32_t hash = 2166136261u;
    for (const char byte : name)
        hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
    return hash;
}

Result<std::vector<Metadata>> FileSystem::list(Node& node) {
    std::vector<Metadata> listing;
    for (std::optional<uint64_t> from = 0; from;) {
        ListingPage page = TRY(list_page(node, *from, LISTING_PAGE));
        listing.insert(listing.end(), std::make_move_iterator(page.entries.begin()),
                       std::make_move_iterator(page.entries.end()));
        from = page.next;
    }
    return listing;
}

Result<Found> FileSystem::look_up(const Place&, std::string_view folder_path, std::string_view name) {
    return Found{TRY(stat(join(folder_path, name))), {}};
}

CheckResult FileSystem::check(Reporter reporter, bool repair) {
    return repair ? this->repair(reporter) : examine(reporter, false);
}

// Every repair of every file system reaches the disk here, and only when it is accepted.
CheckResult FileSystem::repair(Reporter reporter) {
    // The repair's mount is to read what this one would.
    if (const auto flushed = flush(); !flushed)
        return std::unexpected(message(flushed.error()));
    const auto held = std::make_shared<HeldWrites>(origin_.disk);
    auto reopened = open_file_system(held, origin_.clocks);
    if (!reopened)
        return std::unexpected(message(reopened.error()));
    FileSystem& repaired = **reopened;
    if (repaired.kind() != kind())
        return std::unexpected(message(FsError::Corrupt));
    repaired.continue_from(*this);

    CheckResult report = repaired.examine(reporter, true);
    if (held->overflowed())
        return std::unexpected(findings::REPAIR_TOO_LARGE.text.get());
    if (report && report->clean())
        found_whole();
    if (report && report->findings() != 0 && report->unrepaired == 0) {
        const Result<void> released = held->release();
        adopt(repaired); // what it holds is what the disk now holds, or what it was to hold where the disk failed
        changed_all();
        if (!released)
            return std::unexpected(message(released.error()));
        return report;
    }
    if (report ? report->findings() != 0 : held->held_sectors() != 0)
        reporter(Findings::text(findings::NOTHING_WRITTEN));
    if (report)
        report->fixes = 0;
    return report;
}

Result<std::unique_ptr<FileSystem>> open_file_system(const std::shared_ptr<Device>& device, Clocks clocks,
                                                     std::string* why) {
    // Each driver's reason is kept apart, so that one which is not the volume's own cannot write over the reason of
    // the one that is.
    std::string ext2_why;
    auto ext2 = ext2::Ext2::mount(device, clocks.unix_seconds, &ext2_why);
    if (ext2 || ext2.error() != ext2::Error::Unsupported) {
        if (!ext2 && why)
            *why = std::move(ext2_why);
        return std::make_unique<Ext2Volume>(TRY(std::move(ext2)), Origin{device, clocks});
    }
    std::string exfat_why;
    auto exfat = exfat::Exfat::mount(device, clocks.local_time, &exfat_why);
    if (exfat || exfat.error() != FsError::NotSupported) {
        if (!exfat && why)
            *why = std::move(exfat_why);
        return std::make_unique<FatVolume>("exfat", TRY(std::move(exfat)), Origin{device, clocks});
    }
    std::string fat32_why;
    auto fat32 = fat32::Fat32::mount(device, clocks.local_time, &fat32_why);
    // ext2 and exFAT give a reason only for a volume that bears their mark; FAT32, the last, says what it saw.
    if (!fat32 && why)
        *why = !ext2_why.empty()    ? std::move(ext2_why)
               : !exfat_why.empty() ? std::move(exfat_why)
                                    : std::move(fat32_why);
    return std::make_unique<FatVolume>("fat32", TRY(std::move(fat32)), Origin{device, clocks});
}

} // namespace fs
