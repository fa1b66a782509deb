#include "fs/fat_volume.h"

#include "fs/path.h"

namespace fs {

NodeHandle FatVolume::share(std::string_view path, fat::Entry entry) {
    const uint64_t id = entry.id();
    const bool directory = entry.is_directory();
    return open_.share(id, {{.directory = directory}, std::move(entry), std::string{directory ? path : ""}});
}

Result<Metadata> FatVolume::stat(std::string_view path) {
    return driver_->describe(TRY(driver_->lookup(path)));
}

Result<Found> FatVolume::look_up(const Place& folder, std::string_view folder_path, std::string_view name) {
    fat::Entry found;
    if (folder.detail) {
        fat::Entry directory = *static_cast<const fat::Entry*>(folder.detail.get());
        found = TRY(driver_->find_in(directory, name));
    } else {
        found = TRY(driver_->lookup(join(folder_path, name)));
    }
    Metadata entry = driver_->describe(found);
    const uint64_t id = found.id();
    return Found{std::move(entry),
                 {.number = id, .detail = std::make_shared<const fat::Entry>(std::move(found)), .known = true}};
}

Result<NodeHandle> FatVolume::open(std::string_view path) {
    return share(path, TRY(driver_->lookup(path)));
}

Result<NodeHandle> FatVolume::create(std::string_view path, Kind kind, Ownership) {
    return share(path, TRY(driver_->create(path, kind == Kind::Directory)));
}

Result<void> FatVolume::remove(std::string_view path) {
    open_.mark_removed(TRY(driver_->remove(path)).id());
    return {};
}

// Whoever has the file open follows it to its new entry.
Result<void> FatVolume::rename(std::string_view from, std::string_view to) {
    fat::Driver::Renamed renamed = TRY(driver_->rename(from, to));
    open_.mark_removed(renamed.replaced_id);
    if (const auto node = open_.take(renamed.old_id)) {
        node->entry = std::move(renamed.entry);
        open_.put(node->entry.id(), node);
    }
    return {};
}

Result<uint64_t> FatVolume::size(Node& node) {
    return TRY(open_.alive(node))->entry.data.size;
}

Result<uint64_t> FatVolume::read(Node& node, uint64_t offset, base::MutableBytes buffer) {
    return driver_->read(TRY(open_.alive(node))->entry, offset, buffer);
}

Result<uint64_t> FatVolume::write(Node& node, uint64_t offset, base::Bytes bytes) {
    return driver_->write(TRY(open_.alive(node))->entry, offset, bytes);
}

Result<void> FatVolume::truncate(Node& node) {
    return driver_->truncate(TRY(open_.alive(node))->entry);
}

Result<ListingPage> FatVolume::list_page(Node& node, uint64_t from, size_t limit) {
    if (!node.directory)
        return std::unexpected(FsError::NotDirectory);

    OpenEntry& open = *TRY(open_.alive(node));
    if (from == 0 || !open.listed)
        open.listed = TRY(driver_->lookup(open.directory_path));

    const fat::Driver::Listing found = TRY(driver_->read_dir_page(*open.listed, from, limit));
    ListingPage page{.next = found.next};
    for (const fat::Entry& entry : found.entries) {
        if (is_plain_name(entry.name))
            page.entries.push_back(driver_->describe(entry));
    }
    return page;
}

// Repairs change entries behind the backs of the open nodes that hold them: open files are gone, and a listing that
// is under way follows its directory afresh.
void FatVolume::adopt(FileSystem& repaired) {
    driver_ = std::move(static_cast<FatVolume&>(repaired).driver_);
    open_.sweep([](OpenEntry& node) {
        node.listed.reset();
        node.removed |= !node.directory;
        return node.removed;
    });
}

} // namespace fs
