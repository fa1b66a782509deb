// The tests of rights that several commands share.
#include "kernel/shell/rights.h"

#include "fs/path.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::shell {

bool caller_is_root() {
    return syscall::caller_uid() == users::ROOT_UID;
}

bool require_administrator() {
    const auto session = users::current_session();
    const bool allowed = caller_is_root() || (session && session->admin);
    if (!allowed)
        log::print("bu işlem için yönetici olmalısın\n");
    return allowed;
}

void refuse(std::string_view path) {
    log::print("{}: izin yok (yönetici için: sudo)\n", path);
}

fs::FsError why_refused(const std::string& path) {
    const uint32_t uid = syscall::caller_uid();

    // Each folder above is looked at only once the caller may search every folder above it in turn.
    std::string folder;
    for (const std::string_view name : fs::Components{path}) {
        if (folder.size() + 1 + name.size() >= path.size())
            break; // the entry itself, which is to be made
        folder.append("/").append(name);
        if (!fs::may_lookup(uid, folder))
            break;

        const auto entry = fs::stat(folder);
        if (!entry)
            return entry.error();
        if (entry->kind != fs::Kind::Directory)
            return fs::FsError::NotDirectory;
    }
    return fs::FsError::PermissionDenied;
}

void refuse_new_entry(std::string_view command, const std::string& path) {
    if (const fs::FsError reason = why_refused(path); reason != fs::FsError::PermissionDenied)
        log::print("{}: {}: {}\n", command, path, reason);
    else
        refuse(path);
}

bool may_write_file(std::string_view path) {
    return fs::may_write_file(syscall::caller_uid(), path);
}

} // namespace kernel::shell
