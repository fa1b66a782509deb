// The tests of rights that several commands share.
#include "kernel/shell/rights.h"

#include "aml/aml.h"
#include "fs/permissions.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::shell {

bool caller_is_root() {
    return syscall::caller_uid() == users::ROOT_UID;
}

bool caller_is_administrator() {
    const auto session = users::current_session();
    return caller_is_root() || (session && session->admin && session->uid == syscall::caller_uid());
}

bool require_administrator() {
    const bool allowed = caller_is_administrator();
    if (!allowed)
        log::print("bu işlem için yönetici olmalısın\n");
    return allowed;
}

void refuse(std::string_view path) {
    log::print("{}: izin yok (yönetici için: sudo)\n", path);
}

} // namespace kernel::shell

std::optional<aml::Administrator> aml::Administrator::of_caller() {
    return kernel::shell::caller_is_administrator() ? std::optional(Administrator{}) : std::nullopt;
}
