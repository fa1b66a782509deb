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

bool on_owner_volume(const Walk& walk) {
    return walk.volume() && walk.volume()->is_ext2();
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

// The judgement of what the walk of `path` found. A path that goes nowhere hides nothing, so the operation itself
// may report that, but for what the path rules refuse on a volume that keeps no owners.
template <class Judge>
bool judge_walk(uint32_t uid, std::string_view path, bool writing, Judge judge) {
    const UserRights rights{uid};
    const auto walk = Walker{rights}.walk(path);
    if (walk)
        return judge(rights, *walk);
    if (!is_absent(walk.error()))
        return false;
    const auto volume = resolve(path);
    if (volume && volume->volume.is_ext2())
        return true;
    return writing ? rules_allow_writing(uid, path) : rules_allow_reading(uid, path);
}

} // namespace

bool UserRights::may_search(const Step& folder) const {
    return allows(folder.entry, uid_, Access::Execute);
}

bool UserRights::may_see(const Walk& walk) const {
    if (uid_ == ROOT_UID || is_device_path(walk.path()) || on_owner_volume(walk))
        return true;
    return rules_allow_reading(uid_, walk.path());
}

bool UserRights::may_access(const Walk& walk, Access access) const {
    if (uid_ == ROOT_UID && access != Access::Execute)
        return true;
    if (walk.found() && is_device_path(walk.path()))
        return allows(walk.entry().entry, uid_, access);
    if (!on_owner_volume(walk))
        return access == Access::Write ? rules_allow_writing(uid_, walk.path()) : rules_allow_reading(uid_, walk.path());
    return !walk.found() || allows(walk.entry().entry, uid_, access);
}

// Asking to create a file that is there counts as changing it.
bool UserRights::may_open(const Walk& walk, uint32_t flags) const {
    constexpr uint32_t CHANGING = vfs::WRITE | vfs::CREATE | vfs::TRUNCATE | vfs::APPEND;
    return (!(flags & vfs::READ) || may_access(walk, Access::Read)) &&
           (!(flags & CHANGING) || may_access(walk, Access::Write));
}

bool UserRights::may_change_entry(const Walk& walk, bool removing) const {
    if (uid_ == ROOT_UID)
        return true;
    const std::string path = walk.path();
    if (is_reserved_for_devices(path))
        return false;
    if (!on_owner_volume(walk))
        return rules_allow_writing(uid_, path);

    const Step* folder = walk.folder();
    if (!folder || !allows(folder->entry, uid_, Access::Write) || !allows(folder->entry, uid_, Access::Execute))
        return false;
    if (!removing)
        return true;
    return !(folder->entry.mode & STICKY) || folder->entry.uid == uid_ ||
           (walk.found() && walk.entry().entry.uid == uid_);
}

bool UserRights::may_change_mode(const Walk& walk) const {
    return uid_ == ROOT_UID || walk.entry().entry.uid == uid_;
}

bool keeps_owners(std::string_view path) {
    const auto walk = Walker{}.walk(path);
    return walk && on_owner_volume(*walk);
}

bool can_traverse(uint32_t uid, std::string_view path) {
    return judge_walk(uid, path, false, [](const UserRights&, const Walk&) { return true; });
}

bool may_access(uint32_t uid, std::string_view path, Access access) {
    return judge_walk(uid, path, access == Access::Write, [&](const UserRights& rights, const Walk& walk) {
        return rights.may_access(walk, access);
    });
}

bool may_lookup(uint32_t uid, std::string_view path) {
    return judge_walk(uid, path, false, [](const UserRights&, const Walk&) { return true; });
}

bool may_modify_entry(uint32_t uid, std::string_view path, bool removing) {
    if (uid == ROOT_UID)
        return true;
    return judge_walk(uid, path, true, [&](const UserRights& rights, const Walk& walk) {
        return rights.may_change_entry(walk, removing);
    });
}

Result<vfs::File> open_as(uint32_t uid, std::string_view path, uint32_t flags) {
    return vfs::File::open(path, flags, uid, uid, UserRights{uid});
}

Result<void> may_remove(uint32_t uid, std::string_view path) {
    const UserRights rights{uid};
    const Walk walk = TRY(Walker{rights}.walk(path));
    if (!walk.found())
        return std::unexpected(FsError::NotFound);
    if (!rights.may_change_entry(walk, true))
        return std::unexpected(FsError::PermissionDenied);
    return {};
}

bool may_unmount(uint32_t uid, std::string_view point) {
    return uid == ROOT_UID || is_below(point, REMOVABLE_MEDIA);
}

} // namespace fs
