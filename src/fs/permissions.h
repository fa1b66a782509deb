// Who may do what with a path: the one place that decides it. The system calls, the shell and the desktop ask here
// first; the file operations themselves check no user. ext2 is judged by owners and mode bits, everything else by the
// path rules of fs/permissions_rules.h. Uid 0 is root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fs/error.h"
#include "fs/file.h"
#include "fs/walk.h"

namespace fs {

// All that the rules need of the accounts: a user's home directory, or nothing for a uid without an account. The user
// database defines it, so that this module includes nothing of the kernel.
std::string home_of(uint32_t uid);

// To execute a directory is to search it.
enum class Access : uint8_t { Read, Write, Execute };

// The rules of this file as the `Rights` of one user, for the operations of fs/vfs.h: they judge what the walk found,
// under the lock of its volume, so that the check and the operation see the same entries.
class UserRights final : public Rights {
public:
    explicit UserRights(uint32_t uid) : uid_(uid) {}

    bool may_search(const Step& folder) const override;
    bool may_see(const Walk& walk) const override;
    bool may_open(const Walk& walk, uint32_t flags) const override;
    bool may_change_entry(const Walk& walk, bool removing) const override;
    // Root, or the owner.
    bool may_change_mode(const Walk& walk) const override;
    uint32_t owner() const override { return uid_; }

    bool may_access(const Walk& walk, Access access) const;

private:
    uint32_t uid_;
};

// Whether the volume that holds `path` stores owners and modes. Where it does not, every user may read and write
// whatever the path rules leave open, and so may anyone who takes the medium away.
bool keeps_owners(std::string_view path);

// A path that does not exist is allowed, so that the operation itself reports that.
bool may_access(uint32_t uid, std::string_view path, Access access);

// May the user see that this path exists?
bool may_lookup(uint32_t uid, std::string_view path);

// May the user create the entry at `path`, or with `removing` delete or rename it?
bool may_modify_entry(uint32_t uid, std::string_view path, bool removing);

// May the user search every directory above `path`?
bool can_traverse(uint32_t uid, std::string_view path);

// Opens `path` as the user would: `PermissionDenied` where he may not, and what it creates is his. The check is made on
// what is opened, under the lock of its volume.
Result<vfs::File> open_as(uint32_t uid, std::string_view path, uint32_t flags);

// `may_modify_entry` for a removal, or the first half of a rename. An entry that is not there, where the user may see
// that it is not there, is reported as `NotFound`.
Result<void> may_remove(uint32_t uid, std::string_view path);

// The root and the boot volume are the administrator's, and so is every mount that only root could have made; any
// user may take out a medium mounted below /media.
bool may_unmount(uint32_t uid, std::string_view point);

} // namespace fs
