#include "fs/file.h"

#include "base/scope.h"
#include "base/try.h"
#include "fs/vfs.h"

namespace fs::vfs {
namespace {

constexpr uint16_t NEW_FILE_MODE = 0644;

constexpr uint32_t CHANGING = WRITE | TRUNCATE | APPEND;

Result<NodeHandle> open_node(FileSystem& files, const Walk& at, uint32_t flags, Ownership ownership) {
    if (!at.found())
        return files.create(at.inner(), Kind::File, ownership);
    if ((flags & CREATE) && (flags & CREATE_ONLY))
        return std::unexpected(FsError::Exists);

    NodeHandle node = TRY(files.open(at.inner()));
    if ((flags & WRITE) && node->directory)
        return std::unexpected(FsError::IsDirectory);
    if ((flags & WRITE) && (flags & TRUNCATE))
        TRY(files.truncate(*node));
    return node;
}

} // namespace

Result<File::Object> File::find_object(std::string_view path, uint32_t flags, Ownership ownership,
                                       const Rights& rights) {
    Walker walker{rights};
    Walk at = TRY(walker.walk(path));
    const std::string where = at.path();
    const bool is_guarded = guarded(where, false);
    if (is_guarded && (flags & CHANGING))
        return std::unexpected(FsError::PermissionDenied);

    if (!at.found()) {
        if (!(flags & CREATE))
            return std::unexpected(FsError::NotFound);
        if (at.wants_directory)
            return std::unexpected(FsError::IsDirectory);
        if (is_guarded || is_device_path(where) || !at.volume() || !rights.may_change_entry(at, false))
            return std::unexpected(!at.volume() && !is_device_path(where) ? FsError::NotFound
                                                                         : FsError::PermissionDenied);
    } else if (!rights.may_open(at, flags)) {
        return std::unexpected(FsError::PermissionDenied);
    }

    if (where == DEVICE_DIRECTORY)
        return SyntheticDirectory{where};
    if (is_device_path(where))
        return TRY_OR(device_node(where), FsError::NotFound);
    if (!at.volume())
        return SyntheticDirectory{where};

    FileSystem& files = *TRY(walker.files(at));
    NodeHandle node = TRY(open_node(files, at, flags, ownership));
    walker.learn(at);
    return VolumeNode{*at.volume(), std::move(node)};
}

Result<File> File::open(std::string_view path, uint32_t flags, uint32_t uid, uint32_t gid, const Rights& rights) {
    File file{TRY(find_object(path, flags, {uid, gid, NEW_FILE_MODE}, rights)), flags};
    if (flags & APPEND)
        file.position_ = file.size();
    return file;
}

Result<uint64_t> File::checked_size() const {
    const base::Overloaded ask{
        [](const VolumeNode& open) { return open.volume.lock()->size(*open.node); },
        [](const DeviceNode& device) -> Result<uint64_t> { return device_size(device); },
        [](const SyntheticDirectory&) -> Result<uint64_t> { return 0; },
    };
    return std::visit(ask, object_);
}

Result<uint64_t> File::read(base::MutableBytes buffer) {
    if (!(flags_ & READ))
        return std::unexpected(FsError::PermissionDenied);

    const base::Overloaded fetch{
        [&](const VolumeNode& open) { return open.volume.lock()->read(*open.node, position_, buffer); },
        [&](const DeviceNode& device) { return read_device(device, position_, buffer); },
        [](const SyntheticDirectory&) -> Result<uint64_t> { return std::unexpected(FsError::IsDirectory); },
    };
    const uint64_t count = TRY(std::visit(fetch, object_));
    position_ += count;
    return count;
}

Result<uint64_t> File::write(base::Bytes bytes) {
    if (!(flags_ & WRITE))
        return std::unexpected(FsError::PermissionDenied);

    uint64_t start = position_;
    const base::Overloaded store{
        [&](const VolumeNode& open) -> Result<uint64_t> {
            // One hold of the lock, so that two appenders cannot pick the same end.
            const auto files = open.volume.lock();
            if (flags_ & APPEND)
                start = TRY(files->size(*open.node));
            return files->write(*open.node, start, bytes);
        },
        [&](const DeviceNode& device) {
            if (flags_ & APPEND)
                start = device_size(device);
            return write_device(device, start, bytes);
        },
        [](const SyntheticDirectory&) -> Result<uint64_t> { return std::unexpected(FsError::IsDirectory); },
    };
    const uint64_t count = TRY(std::visit(store, object_));
    position_ = start + count;
    return count;
}

Result<void> File::write_all(base::Bytes bytes) {
    while (!bytes.empty()) {
        const uint64_t count = TRY(write(bytes));
        if (count == 0)
            return std::unexpected(FsError::NoSpace);
        bytes = bytes.subspan(count);
    }
    return {};
}

Result<ListingPage> File::list_page(uint64_t from) const {
    const base::Overloaded make{
        [&](const VolumeNode& open) { return open.volume.lock()->list_page(*open.node, from, LISTING_PAGE); },
        [](const DeviceNode&) -> Result<ListingPage> { return std::unexpected(FsError::NotDirectory); },
        [](const SyntheticDirectory& directory) -> Result<ListingPage> {
            return ListingPage{TRY(read_dir(directory.path)), std::nullopt};
        },
    };
    return std::visit(make, object_);
}

Result<std::optional<Metadata>> File::dir_entry(uint64_t index) {
    if (!listing_ || index < listing_->first)
        listing_ = Window{0, TRY(list_page(0))};

    // A failed page leaves the window where it was, so the next call tries it again.
    while (index >= listing_->first + listing_->page.entries.size() && listing_->page.next) {
        ListingPage next = TRY(list_page(*listing_->page.next));
        listing_->first += listing_->page.entries.size();
        listing_->page = std::move(next);
    }

    const uint64_t offset = index - listing_->first;
    return offset < listing_->page.entries.size() ? std::optional{listing_->page.entries[offset]} : std::nullopt;
}

} // namespace fs::vfs
