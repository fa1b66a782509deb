// The tests of rights that several commands share.
#include "kernel/shell/rights.h"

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

bool may_write_file(std::string_view path) {
    const uint32_t uid = syscall::caller_uid();
    const auto entry = fs::stat(path);
    const bool is_new = !entry && entry.error() == fs::FsError::NotFound;
    return is_new ? fs::may_modify_entry(uid, path, false) : fs::may_access(uid, path, fs::Access::Write);
}

} // namespace kernel::shell
