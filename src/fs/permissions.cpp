#include "fs/permissions.h"

#include "fs/permissions_rules.h"
#include "fs/vfs.h"

namespace fs {
namespace {

constexpr uint32_t ROOT_UID = 0;
constexpr uint16_t STICKY = 01000;
constexpr uint16_t ANY_EXECUTE = 0111;
constexpr std::string_view REMOVABLE_MEDIA = "/media";

// A mode holds three triples of bits. In each, the bits follow from the highest down in the order of `Access`.
constexpr unsigned OWNER_SHIFT = 6;
constexpr unsigned GROUP_SHIFT = 3;
constexpr unsigned READ_BIT = 0b100;

bool allows(const Metadata& entry, uint32_t uid, Access access) {
    if (uid == ROOT_UID)
        return access != Access::Execute || entry.is_directory() || (entry.mode & ANY_EXECUTE);

    // Every user is the only member of the group with the same number.
    const unsigned triple = entry.mode >> (uid == entry.uid ? OWNER_SHIFT : uid == entry.gid ? GROUP_SHIFT : 0);
    return triple & (READ_BIT >> std::to_underlying(access));
}

// A missing entry hides nothing. One that cannot be read might, so a disk error never opens a door.
bool is_absent(FsError error) {
    return error == FsError::NotFound || error == FsError::NotDirectory || error == FsError::NotMounted;
}

// The path rules, for volumes that keep no owners and for paths on no volume.
bool rules_allow_reading(uint32_t uid, std::string_view path) {
    return uid == ROOT_UID || rules::allow_reading(home_of(uid), path);
}

bool rules_allow_writing(uint32_t uid, std::string_view path) {
    if (uid == ROOT_UID)
        return true;

    std::vector<std::string> mount_points;
    for (MountInfo& mount : mounts())
        mount_points.push_back(std::move(mount.point));
    return rules::allow_writing(home_of(uid), path, mount_points);
}

bool may_search(uint32_t uid, const Result<Metadata>& entry) {
    return entry ? !entry->is_directory() || allows(*entry, uid, Access::Execute) : is_absent(entry.error());
}

bool owns(uint32_t uid, std::string_view path) {
    const auto entry = stat(path);
    return entry && entry->uid == uid;
}

} // namespace

bool keeps_owners(std::string_view path) {
    const auto resolved = resolve(path);
    return resolved && resolved->volume.is_ext2();
}

bool can_traverse(uint32_t uid, std::string_view path) {
    if (uid == ROOT_UID)
        return true;

    bool allowed = true;
    stat_above(path, [&](const Result<Metadata>& entry) { return allowed = may_search(uid, entry); });
    return allowed;
}

bool may_access(uint32_t uid, std::string_view path, Access access) {
    if (uid == ROOT_UID && access != Access::Execute)
        return true;

    if (is_device_path(path)) {
        const auto entry = stat(path);
        return entry && allows(*entry, uid, access);
    }
    if (!keeps_owners(path))
        return access == Access::Write ? rules_allow_writing(uid, path) : rules_allow_reading(uid, path);
    if (!can_traverse(uid, path))
        return false;

    const auto entry = stat(path);
    return entry ? allows(*entry, uid, access) : is_absent(entry.error());
}

bool may_lookup(uint32_t uid, std::string_view path) {
    if (uid == ROOT_UID || is_device_path(path))
        return true;
    return keeps_owners(path) ? can_traverse(uid, path) : rules_allow_reading(uid, path);
}

bool may_modify_entry(uint32_t uid, std::string_view path, bool removing) {
    if (uid == ROOT_UID)
        return true;
    if (is_reserved_for_devices(path))
        return false;
    if (!keeps_owners(path))
        return rules_allow_writing(uid, path);

    const std::string_view parent = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
    if (!may_access(uid, parent, Access::Write) || !may_access(uid, parent, Access::Execute))
        return false;
    if (!removing)
        return true;

    const auto directory = stat(parent);
    if (!directory)
        return is_absent(directory.error());
    return !(directory->mode & STICKY) || directory->uid == uid || owns(uid, path);
}

bool may_write_file(uint32_t uid, std::string_view path) {
    const auto entry = stat(path);
    const bool is_new = !entry && entry.error() == FsError::NotFound;
    return is_new ? may_modify_entry(uid, path, false) : may_access(uid, path, Access::Write);
}

Result<vfs::File> open_as(uint32_t uid, std::string_view path, uint32_t flags) {
    constexpr uint32_t CHANGING = vfs::WRITE | vfs::CREATE | vfs::TRUNCATE | vfs::APPEND;
    constexpr int ATTEMPTS = 3;

    Result<vfs::File> opened = std::unexpected(FsError::NotFound);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const auto entry = stat(path);
        if (entry) {
            if (((flags & vfs::READ) && !may_access(uid, path, Access::Read)) ||
                ((flags & CHANGING) && !may_access(uid, path, Access::Write)))
                return std::unexpected(FsError::PermissionDenied);
            opened = vfs::File::open(path, flags & ~vfs::CREATE, uid, uid);
        } else if (entry.error() != FsError::NotFound || !(flags & vfs::CREATE)) {
            return std::unexpected(entry.error());
        } else if (!may_modify_entry(uid, path, false)) {
            return std::unexpected(FsError::PermissionDenied);
        } else {
            opened = vfs::File::open(path, flags | vfs::CREATE_ONLY, uid, uid);
        }
        if (opened || (opened.error() != FsError::NotFound && opened.error() != FsError::Exists))
            return opened;
    }
    return opened;
}

Result<void> may_remove(uint32_t uid, std::string_view path) {
    if (may_modify_entry(uid, path, true))
        return {};

    const auto entry = stat(path);
    const bool missing = !entry && entry.error() == FsError::NotFound && may_lookup(uid, path);
    return std::unexpected(missing ? FsError::NotFound : FsError::PermissionDenied);
}

bool only_root_could_change(std::string_view path) {
    constexpr uint16_t OTHERS_WRITE = 0022;

    if (!keeps_owners(path))
        return false;

    // In a sticky directory only root can remove or replace what root owns.
    bool has_below = false;
    for (std::string_view at = path;; at = split(at)->parent, has_below = true) {
        const auto entry = stat(at);
        if (!entry || entry->uid != ROOT_UID)
            return false;
        if ((entry->mode & OTHERS_WRITE) && !(has_below && (entry->mode & STICKY)))
            return false;
        if (at == "/" || is_mount_point(at))
            return true;
    }
}

bool may_unmount(uint32_t uid, std::string_view point) {
    return uid == ROOT_UID || is_below(point, REMOVABLE_MEDIA);
}

} // namespace fs
