// The tests of rights that several commands share.
#include "kernel/shell/rights.h"

#include "fs/permissions.h"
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
    return fs::may_write_file(syscall::caller_uid(), path);
}

} // namespace kernel::shell
