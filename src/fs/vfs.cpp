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

Result<void> permit(bool allowed) {
    return allowed ? Result<void>{} : std::unexpected(FsError::PermissionDenied);
}

// An entry that is to be taken away or renamed: there, named by its own name, and not the root of a volume.
Result<void> require_movable(const Walk& walk) {
    if (!walk.found())
        return std::unexpected(FsError::NotFound);
    if (walk.ends_in_dots)
        return std::unexpected(FsError::InvalidPath);
    TRY(refuse_protected_entry(walk.path()));
    if (!walk.volume() || walk.entry().is_volume_root())
        return std::unexpected(FsError::Busy);
    return {};
}

Result<void> with_ext2_inode(std::string_view path, const Rights& rights, base::FunctionRef<void(Ownership&)> change) {
    Walker walker{rights};
    Walk at = TRY(walker.walk(path));
    if (!at.found())
        return std::unexpected(FsError::NotFound);
    if (guarded(at.path(), false) || !rights.may_change_mode(at))
        return std::unexpected(FsError::PermissionDenied);
    if (!at.volume())
        return std::unexpected(FsError::NotSupported);
    return TRY(walker.files(at))->change_ownership(at.inner(), change);
}

} // namespace

// Nothing acts on what it finds, so a walk that walks remember whole needs no volume's lock.
Result<Metadata> stat(std::string_view path, const Rights& rights) {
    Walker walker{rights};
    std::optional<Walk> known = TRY(walker.known_walk(path));
    Walk at = known ? std::move(*known) : TRY(walker.walk(path));
    if (!at.found())
        return std::unexpected(FsError::NotFound);
    return at.take_entry();
}

Result<std::vector<Metadata>> read_dir(std::string_view path, const Rights& rights) {
    Walker walker{rights};
    Walk at = TRY(walker.walk(path));
    if (!at.found())
        return std::unexpected(FsError::NotFound);
    if (!at.entry().entry.is_directory())
        return std::unexpected(FsError::NotDirectory);
    if (!rights.may_open(at, vfs::READ))
        return std::unexpected(FsError::PermissionDenied);

    const std::string where = at.path();
    if (where == DEVICE_DIRECTORY)
        return list_devices();

    std::vector<Metadata> listing;
    if (at.volume()) {
        FileSystem* files = TRY(walker.files(at));
        listing = TRY(files->list(*TRY(files->open(at.inner()))));
    }

    std::vector<std::string> extra_names = child_mounts(where);
    if (where == "/")
        extra_names.emplace_back(last_name(DEVICE_DIRECTORY));
    for (const std::string& name : extra_names) {
        const auto has_name = [&](const Metadata& entry) {
            return base::ascii::equals_ignoring_case(entry.name, name);
        };
        if (std::ranges::none_of(listing, has_name))
            listing.push_back(synthetic_directory(name));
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

Result<void> mkdir_as(std::string_view path, uint32_t uid, uint32_t gid, uint16_t mode, const Rights& rights) {
    Walker walker{rights};
    Walk at = TRY(walker.walk(path));
    if (at.found())
        return std::unexpected(FsError::Exists);
    if (is_reserved_for_devices(at.path()) || guarded(at.path(), false))
        return std::unexpected(FsError::PermissionDenied);
    if (!at.volume())
        return std::unexpected(FsError::NotFound);
    TRY(permit(rights.may_change_entry(at, false)));

    TRY(TRY(walker.files(at))->create(at.inner(), Kind::Directory, {uid, gid, mode}));
    walker.learn(at);
    return {};
}

Result<void> remove(std::string_view path, const Rights& rights) {
    Walker walker{rights};
    Walk at = TRY(walker.walk(path));
    TRY(require_movable(at));
    TRY(permit(rights.may_change_entry(at, true)));
    return TRY(walker.files(at))->remove(at.inner());
}

Result<void> rename(std::string_view from, std::string_view to, const Rights& rights) {
    Walker walker{rights};
    Walk source = TRY(walker.walk(from));
    TRY(require_movable(source));
    Walk target = TRY(walker.walk(to));
    if (target.ends_in_dots)
        return std::unexpected(target.found() ? FsError::Busy : FsError::NotFound);
    TRY(refuse_protected_entry(target.path()));
    if (target.found() && target.entry().is_volume_root())
        return std::unexpected(FsError::Busy);
    // A rename that no volume could make is still judged first, so that it tells a user no more than a refusal.
    if (!target.volume() || source.volume() != target.volume()) {
        TRY(permit(rights.may_change_entry(source, true) && rights.may_change_entry(target, false)));
        return std::unexpected(FsError::NotSupported);
    }
    if (!target.found() && target.wants_directory && !source.entry().entry.is_directory())
        return std::unexpected(FsError::NotDirectory);

    // The source is looked at again if walking to the target took the lock away in between.
    FileSystem* files = TRY(walker.files(source));
    TRY(walker.files(target));
    TRY(permit(rights.may_change_entry(source, true)));
    TRY(permit(rights.may_change_entry(target, false)));
    if (target.found())
        TRY(permit(rights.may_change_entry(target, true)));
    return files->rename(source.inner(), target.inner());
}

Result<void> chmod(std::string_view path, uint16_t mode, const Rights& rights) {
    return with_ext2_inode(path, rights, [&](Ownership& ownership) { ownership.mode = mode; });
}

Result<void> chown(std::string_view path, uint32_t uid, uint32_t gid) {
    return with_ext2_inode(path, FULL_RIGHTS, [&](Ownership& ownership) { ownership = {uid, gid, ownership.mode}; });
}

} // namespace fs
