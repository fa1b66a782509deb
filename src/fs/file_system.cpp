#include "fs/file_system.h"

#include "fs/exfat/exfat.h"
#include "fs/ext2_volume.h"
#include "fs/fat32/fat32.h"
#include "fs/fat_volume.h"

namespace fs {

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

std::vector<Result<Metadata>> FileSystem::stat_each(std::span<const std::string> paths) {
    std::vector<Result<Metadata>> found;
    for (const std::string& path : paths)
        found.push_back(stat(path));
    return found;
}

Result<std::unique_ptr<FileSystem>> open_file_system(const std::shared_ptr<Device>& device, Clocks clocks,
                                                     std::string* why) {
    if (auto ext2 = ext2::Ext2::mount(device, clocks.unix_seconds, why);
        ext2 || ext2.error() != ext2::Error::Unsupported)
        return std::make_unique<Ext2Volume>(TRY(std::move(ext2)));
    if (auto exfat = exfat::Exfat::mount(device, clocks.local_time); exfat || exfat.error() != FsError::NotSupported)
        return std::make_unique<FatVolume>("exfat", TRY(std::move(exfat)));
    return std::make_unique<FatVolume>("fat32", TRY(fat32::Fat32::mount(device, clocks.local_time)));
}

} // namespace fs
