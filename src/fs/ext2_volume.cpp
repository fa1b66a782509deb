#include "fs/ext2_volume.h"

#include "fs/path.h"

namespace fs {

Result<Capacity> Ext2Volume::capacity() {
    return TRY(driver_.capacity());
}

std::string Ext2Volume::copy_in_use() const {
    const std::optional<uint64_t> copy = driver_.superblock_copy();
    return copy ? base::format("the superblock's copy in block {}", *copy / driver_.geometry().block_size)
                : std::string{};
}

Result<void> Ext2Volume::flush() {
    TRY(driver_.flush());
    return {};
}

Result<void> Ext2Volume::close() {
    TRY(driver_.close());
    return {};
}

Result<Metadata> Ext2Volume::describe(std::string_view name, ext2::InodeNumber number) {
    return describe(name, TRY(driver_.inode(number)));
}

// Symbolic links and special files show as files.
Metadata Ext2Volume::describe(std::string_view name, const ext2::Inode& inode) {
    return Metadata{.name = std::string{name},
                    .size = inode.size,
                    .uid = inode.uid,
                    .gid = inode.gid,
                    .mtime = inode.modification_time,
                    .mode = static_cast<uint16_t>(inode.mode & PERMISSION_BITS),
                    .kind = inode.is_directory() ? Kind::Directory : Kind::File};
}

Result<Metadata> Ext2Volume::stat(std::string_view path) {
    return describe(last_name(path), TRY(driver_.record(TRY(driver_.lookup(path)))));
}

Result<Found> Ext2Volume::look_up(const Place& folder, std::string_view folder_path, std::string_view name) {
    const ext2::InodeNumber directory =
        folder.known ? static_cast<ext2::InodeNumber>(folder.number) : TRY(driver_.lookup(folder_path));
    const ext2::Ext2::Found found = TRY(driver_.step(directory, folder_path, name));
    return Found{describe(name, found.node), {.number = found.number, .known = true}};
}

Result<NodeHandle> Ext2Volume::open(std::string_view path) {
    const ext2::InodeNumber number = TRY(driver_.lookup(path));
    return open_.share(number, {{.directory = TRY(driver_.inode(number)).is_directory()}, number});
}

// Its folder is the one that the operation itself looked up last, which the driver still knows.
void Ext2Volume::changed_name(std::string_view path) {
    const std::optional<ParentAndName> target = split(path);
    const ext2::Result<ext2::InodeNumber> folder =
        target ? driver_.lookup(target->parent) : ext2::Result<ext2::InodeNumber>{};
    if (!target || !folder) {
        changed_all();
        return;
    }
    FileSystem::changed_name(*folder, target->name);
    changed_state(*folder); // its times, and maybe its size
}

Result<NodeHandle> Ext2Volume::create(std::string_view path, Kind kind, Ownership ownership) {
    const bool directory = kind == Kind::Directory;
    const uint16_t mode = (directory ? ext2::MODE_DIRECTORY : ext2::MODE_REGULAR) | (ownership.mode & PERMISSION_BITS);
    const auto created = counted(driver_.create(path, mode, ownership.uid, ownership.gid));
    changed_name(path);
    const ext2::InodeNumber number = TRY(created);

    open_.mark_removed(number); // on a damaged volume, an entry may have named the free inode
    return open_.share(number, {{.directory = directory}, number});
}

Result<void> Ext2Volume::remove(std::string_view path) {
    const auto removed = counted(driver_.remove(path));
    changed_name(path);
    open_.mark_removed(TRY(removed));
    return {};
}

// A folder's entries name it by its number, which stays: they stay true below its new name.
Result<void> Ext2Volume::rename(std::string_view from, std::string_view to) {
    const auto renamed = counted(driver_.rename(from, to));
    changed_name(from);
    changed_name(to);
    open_.mark_removed(TRY(renamed));
    return {};
}

Result<uint64_t> Ext2Volume::size(Node& node) {
    return TRY(driver_.inode(TRY(open_.alive(node))->number)).size;
}

Result<uint64_t> Ext2Volume::read(Node& node, uint64_t offset, base::MutableBytes buffer) {
    if (node.directory)
        return std::unexpected(FsError::IsDirectory);
    return TRY(driver_.read(TRY(open_.alive(node))->number, offset, buffer));
}

// Its size and times change, and nothing else that a walk reads.
Result<uint64_t> Ext2Volume::write(Node& node, uint64_t offset, base::Bytes bytes) {
    const ext2::InodeNumber number = TRY(open_.alive(node))->number;
    const auto written = counted(driver_.write(number, offset, bytes));
    changed_state(number);
    return TRY(written);
}

Result<void> Ext2Volume::truncate(Node& node) {
    const ext2::InodeNumber number = TRY(open_.alive(node))->number;
    const auto truncated = counted(driver_.truncate(number, 0));
    changed_state(number);
    TRY(truncated);
    return {};
}

Result<ListingPage> Ext2Volume::list_page(Node& node, uint64_t from, size_t limit) {
    const ext2::Ext2::Listing found = TRY(driver_.read_dir_page(TRY(open_.alive(node))->number, from, limit));
    ListingPage page{.next = found.next};
    for (const ext2::DirEntry& entry : found.entries) {
        if (is_plain_name(entry.name))
            page.entries.push_back(TRY(describe(entry.name, entry.inode)));
    }
    return page;
}

Result<void> Ext2Volume::change_ownership(std::string_view path, base::FunctionRef<void(Ownership&)> change) {
    const ext2::InodeNumber number = TRY(driver_.lookup(path));
    changed_rights(number);
    TRY(counted(driver_.change_inode(number, [&](ext2::Inode& inode) {
        Ownership ownership{inode.uid, inode.gid, inode.mode};
        change(ownership);
        inode.uid = ownership.uid;
        inode.gid = ownership.gid;
        inode.mode = (inode.mode & ext2::MODE_TYPE) | (ownership.mode & PERMISSION_BITS);
    })));
    return {};
}

CheckResult Ext2Volume::examine(Reporter reporter, bool repair) {
    driver_.index_names(false);
    auto report = driver_.check(reporter, repair);
    if (repair)
        changed_all();
    driver_.index_names(true);
    // The text is shown to people, like those of the other checkers: not the name of the variant.
    return report.transform_error([](ext2::Error error) { return message(convert_error(error, base::As<FsError>{})); });
}

// Open nodes name inodes, which a repair leaves where they were.
void Ext2Volume::adopt(FileSystem& repaired) {
    driver_ = std::move(static_cast<Ext2Volume&>(repaired).driver_);
    driver_.keep_reserve(reserve_);
}

} // namespace fs
