#include "fs/fat_volume.h"

#include "fs/path.h"

namespace fs {
namespace {

constexpr uint64_t NO_FOLDER = UINT64_MAX; // no directory's id

} // namespace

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

// Nothing changes where the directory is not found. What a folder's entry shows changes only where it grew, since
// neither format keeps a folder's times or size there.
void FatVolume::changed_name(std::optional<uint64_t> folder, std::string_view path, uint64_t grown_before) {
    if (const std::optional<ParentAndName> target = split(path); folder && target)
        FileSystem::changed_name(*folder, target->name);
    if (folder && driver_->directories_grown() != grown_before)
        changed_state(*folder);
}

// The names that find it: its own, and any other, such as FAT32's alias of a long name.
void FatVolume::changed_entry(std::optional<uint64_t> folder, std::string_view name, uint64_t position) {
    if (!folder)
        return;
    FileSystem::changed_name(*folder, name);
    const Result<std::optional<uint32_t>> other = driver_->other_change_key(position);
    if (!other)
        changed_all();
    else if (*other)
        changed_key(*folder, **other);
}

Result<NodeHandle> FatVolume::create(std::string_view path, Kind kind, Ownership) {
    uint64_t found = NO_FOLDER;
    const uint64_t grown = driver_->directories_grown();
    auto created = counted(driver_->create(path, kind == Kind::Directory, &found));
    const std::optional<uint64_t> folder = found == NO_FOLDER ? std::nullopt : std::optional{found};
    changed_name(folder, path, grown);
    if (created)
        changed_entry(folder, created->name, created->id());
    return share(path, TRY(std::move(created)));
}

Result<void> FatVolume::remove(std::string_view path) {
    uint64_t found = NO_FOLDER;
    const uint64_t grown = driver_->directories_grown();
    const auto removed = counted(driver_->remove(path, &found));
    const std::optional<uint64_t> folder = found == NO_FOLDER ? std::nullopt : std::optional{found};
    changed_name(folder, path, grown);
    if (removed)
        changed_entry(folder, removed->name, removed->id());
    open_.mark_removed(TRY(removed).id());
    return {};
}

// Whoever has the file open follows it to its new entry.
Result<void> FatVolume::rename(std::string_view from, std::string_view to) {
    fat::Driver::RenameFolders folders;
    const uint64_t grown = driver_->directories_grown();
    auto outcome = counted(driver_->rename(from, to, &folders));
    changed_name(folders.from, from, grown);
    changed_name(folders.to, to, grown);
    if (outcome) {
        changed_entry(folders.from, outcome->old_name, outcome->old_id);
        changed_entry(folders.to, outcome->entry.name, outcome->entry.id());
        if (outcome->replaced_id)
            changed_entry(folders.to, outcome->replaced_name, *outcome->replaced_id);
    }
    fat::Driver::Renamed renamed = TRY(std::move(outcome));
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

// Its entry's size and times change, and nothing else that a walk reads.
Result<uint64_t> FatVolume::write(Node& node, uint64_t offset, base::Bytes bytes) {
    fat::Entry& entry = TRY(open_.alive(node))->entry;
    const auto written = counted(driver_->write(entry, offset, bytes));
    changed_state(entry.id());
    return written;
}

Result<void> FatVolume::truncate(Node& node) {
    fat::Entry& entry = TRY(open_.alive(node))->entry;
    const auto truncated = counted(driver_->truncate(entry));
    changed_state(entry.id());
    return truncated;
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
    changed_all();
    driver_ = std::move(static_cast<FatVolume&>(repaired).driver_);
    open_.sweep([](OpenEntry& node) {
        node.listed.reset();
        node.removed |= !node.directory;
        return node.removed;
    });
}

} // namespace fs
