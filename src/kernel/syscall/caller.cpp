// The caller's user, paths and descriptors.
#include "kernel/syscall/caller.h"

#include "fs/path.h"
#include "fs/volume.h"
#include "kernel/users.h"

namespace kernel::syscall {

uint32_t caller_uid() {
    const sched::process::Process* process = sched::current_process();
    return process ? process->uid : users::effective_uid();
}

Result<void> permit(bool allowed) {
    return allowed ? Result<void>{} : std::unexpected(Errno::AccessDenied);
}

Result<std::string> resolve(UserText path) {
    // Only joined: the call's walk decides what "." and ".." lead to. An absolute path is already what a join would
    // give, so it is not copied again.
    std::string text = TRY(path.read(abi::MAX_PATH_BYTES));
    if (text.starts_with('/'))
        return text;
    return fs::join(current().cwd, text);
}

Result<sched::process::Descriptor> descriptor_of(uint64_t number) {
    return TRY_OR(current().descriptors.find(number), Errno::BadDescriptor);
}

SysResult install(sched::process::Descriptor descriptor) {
    return TRY_OR(current().descriptors.install(std::move(descriptor)), Errno::TooManyDescriptors);
}

} // namespace kernel::syscall

// Judged by the uid that the rights of the same work are judged by: a program's, or that of the user whom a kernel
// thread works for. Only the kernel's own work, and root's, take the reserve.
bool fs::may_take_reserved_blocks() {
    const sched::process::Process* process = sched::current_process();
    const uint32_t uid = process ? process->uid : kernel::users::worked_for().value_or(kernel::users::ROOT_UID);
    return uid == kernel::users::ROOT_UID;
}
