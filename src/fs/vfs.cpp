#include "fs/vfs.h"

#include "base/ascii.h"
#include "base/try.h"

namespace fs {
namespace {

// The entry that a removal or a rename is about.
Result<void> refuse_protected_entry(std::string_view path) {
    if (is_reserved_for_devices(path) || guarded(path, true))
        return std::unexpected(FsError::PermissionDenied);
    return {};
}

Result<std::vector<Metadata>> list_on_volume(std::string_view path) {
    const Resolved at = TRY(resolve(path));
    const auto files = at.volume.lock();
    return files->list(*TRY(files->open(at.path)));
}

Result<void> with_ext2_inode(std::string_view path, base::FunctionRef<void(Ownership&)> change) {
    if (guarded(path, false))
        return std::unexpected(FsError::PermissionDenied);

    const Resolved at = TRY(resolve(path));
    return at.volume.lock()->change_ownership(at.path, change);
}

bool is_on_no_volume(std::string_view path) {
    return path == DEVICE_DIRECTORY || is_device_path(path);
}

// What a volume said of the path inside it, as `stat` gives it: a volume's root bears the name of its mount point,
// and a path that mount points lie below is a directory.
Result<Metadata> seen_from_above(std::string_view path, std::string_view inner, Result<Metadata> entry) {
    if (entry && inner == "/")
        entry->name = last_name(path);
    if (!entry && entry.error() == FsError::NotFound && !child_mounts(path).empty())
        return synthetic_directory(last_name(path));
    return entry;
}

} // namespace

Result<Metadata> stat(std::string_view path) {
    if (path == DEVICE_DIRECTORY)
        return dev_dir_meta();
    if (is_device_path(path))
        return device_meta(last_name(path), TRY_OR(device_node(path), FsError::NotFound));

    const Resolved at = TRY(resolve(path));
    return seen_from_above(path, at.path, at.volume.lock()->stat(at.path));
}

void stat_above(std::string_view path, base::FunctionRef<bool(const Result<Metadata>&)> visit) {
    std::vector<std::string> above{"/"};
    for (std::string directory; const std::string_view component : components(path)) {
        if (!directory.empty())
            above.push_back(directory);
        directory.append("/").append(component);
    }

    // Runs of directories on one volume, each a step below the one before.
    for (size_t first = 0; first < above.size();) {
        const auto at = is_on_no_volume(above[first]) ? Result<Resolved>{std::unexpected(FsError::NotFound)}
                                                      : resolve(above[first]);
        if (!at) {
            if (!visit(stat(above[first++])))
                return;
            continue;
        }

        std::vector<std::string> inner{at->path};
        size_t end = first + 1;
        for (; end < above.size() && !is_on_no_volume(above[end]); ++end) {
            auto next = resolve(above[end]);
            if (!next || next->volume != at->volume)
                break;
            inner.push_back(std::move(next->path));
        }
        const std::vector<Result<Metadata>> found = at->volume.lock()->stat_each(inner);
        for (size_t i = 0; i < inner.size(); ++i) {
            if (!visit(seen_from_above(above[first + i], inner[i], found[i])))
                return;
        }
        first = end;
    }
}

Result<std::vector<Metadata>> read_dir(std::string_view path) {
    if (path == DEVICE_DIRECTORY)
        return list_devices();

    std::vector<std::string> extra_names = child_mounts(path);
    auto listing = list_on_volume(path);
    if (!listing && listing.error() == FsError::NotFound && !extra_names.empty())
        listing.emplace();
    if (!listing)
        return listing;

    if (path == "/")
        extra_names.emplace_back(last_name(DEVICE_DIRECTORY));
    for (const std::string& name : extra_names) {
        const auto has_name = [&](const Metadata& entry) {
            return base::ascii::equals_ignoring_case(entry.name, name);
        };
        if (std::ranges::none_of(*listing, has_name))
            listing->push_back(synthetic_directory(name));
    }
    return listing;
}

Result<base::Buffer<uint8_t>> read_all(std::string_view path) {
    vfs::File file = TRY(vfs::File::open(path, vfs::READ));
    auto contents = TRY_OR(base::Buffer<uint8_t>::create(TRY(file.checked_size())), FsError::NoSpace);
    contents.truncate(TRY(file.read(contents.span())));
    return contents;
}

Result<void> write_all(std::string_view path, base::Bytes bytes, uint32_t uid, uint32_t gid) {
    return TRY(vfs::File::open(path, vfs::REPLACE, uid, gid)).write_all(bytes);
}

Result<void> mkdir_as(std::string_view path, uint32_t uid, uint32_t gid, uint16_t mode) {
    if (is_reserved_for_devices(path) || guarded(path, false))
        return std::unexpected(FsError::PermissionDenied);

    const Resolved at = TRY(resolve(path));
    TRY(at.volume.lock()->create(at.path, Kind::Directory, {uid, gid, mode}));
    return {};
}

Result<void> remove(std::string_view path) {
    TRY(refuse_protected_entry(path));
    const Resolved at = TRY(resolve(path));
    if (at.path == "/")
        return std::unexpected(FsError::Busy);
    return at.volume.lock()->remove(at.path);
}

Result<void> rename(std::string_view from, std::string_view to) {
    TRY(refuse_protected_entry(from));
    TRY(refuse_protected_entry(to));

    const Resolved source = TRY(resolve(from));
    const Resolved target = TRY(resolve(to));
    if (source.volume != target.volume)
        return std::unexpected(FsError::NotSupported);
    if (source.path == "/" || target.path == "/")
        return std::unexpected(FsError::Busy);
    return source.volume.lock()->rename(source.path, target.path);
}

Result<void> chmod(std::string_view path, uint16_t mode) {
    return with_ext2_inode(path, [&](Ownership& ownership) { ownership.mode = mode; });
}

Result<void> chown(std::string_view path, uint32_t uid, uint32_t gid) {
    return with_ext2_inode(path, [&](Ownership& ownership) { ownership = {uid, gid, ownership.mode}; });
}

} // namespace fs
