// Process calls. Everything here runs on the calling process's own thread.
#include "kernel/syscall/processes.h"

#include "kernel/elf.h"
#include "kernel/users.h"

namespace kernel::syscall {
namespace {

using sched::process::Process;

Result<elf::Arguments> read_arguments(UserIn<abi::Argument> table, uint64_t count) {
    if (count > abi::MAX_ARGUMENTS)
        return std::unexpected(Errno::TooBig);

    std::vector<abi::Argument> records(count);
    TRY(table.read_into(records));

    elf::Arguments arguments;
    uint64_t room = abi::MAX_ARGUMENT_BYTES;
    for (const auto [address, length] : records) {
        arguments.push_back(TRY(UserText{address, length}.read_bytes(room, Errno::TooBig)));
        room -= length;
    }
    return arguments;
}

int64_t adopt(const sched::process::Started& child) {
    current().children[child.process->pid] = child.completion;
    return child.process->pid;
}

} // namespace

SysResult sys_exit(int32_t status) {
    sched::exit_current(status);
}

SysResult sys_sleep(uint64_t milliseconds) {
    // Nobody wakes this queue, but a signal wakes the thread.
    sched::wait::WaitQueue private_queue;
    if (private_queue.wait_timeout(std::min(milliseconds, abi::MAX_SLEEP_MS), [] { return !!sched::pending_signal(); }))
        return std::unexpected(Errno::Interrupted);
    return 0;
}

SysResult sys_getpid() {
    return current().pid;
}

SysResult sys_getuid() {
    return current().uid;
}

SysResult sys_username(UserBuffer name) {
    return name.write_whole(users::name_of(caller_uid()));
}

SysResult sys_getcwd(UserBuffer path) {
    return path.write_whole(current().cwd);
}

SysResult sys_mmap(uint64_t length) {
    if (length > abi::MAX_MAPPING_BYTES)
        return std::unexpected(Errno::NoMemory);
    return TRY_OR(current().memory->map_anywhere(std::max<uint64_t>(memory::pages_for(length), 1)), Errno::NoMemory);
}

SysResult sys_spawn(UserText path, UserIn<abi::Argument> arguments, uint64_t count) {
    const std::string program = TRY(resolve(path));
    const auto child = elf::spawn_with_uid(program, TRY(read_arguments(arguments, count)));
    return adopt(TRY_OR(child, child.error().errno_()));
}

SysResult sys_fork(arch::x86_64::Frame& registers) {
    const Process& parent = current();
    const auto child = std::make_shared<Process>();
    child->memory = TRY_OR(parent.memory->copy(), Errno::NoMemory);
    child->name = parent.name;
    child->uid = parent.uid;
    child->cwd = parent.cwd;
    child->descriptors = parent.descriptors;
    child->fpu.save(); // the processor holds the parent's registers right now

    auto child_registers = registers;
    child_registers.rax = 0;
    return adopt(TRY_OR(sched::process::start(child, child_registers), Errno::NoMemory));
}

SysResult sys_exec(arch::x86_64::Frame& registers, UserText path, UserIn<abi::Argument> arguments, uint64_t count) {
    const std::string program = TRY(resolve(path));
    auto image = elf::load(program, TRY(read_arguments(arguments, count)), caller_uid());
    if (!image)
        return std::unexpected(image.error().errno_());

    // The call then "returns" to the new program's first instruction; a program whose session has ended gets no new
    // one.
    if (!sched::process::replace_image(std::move(image->name), std::move(image->memory)))
        return std::unexpected(Errno::NotPermitted);
    registers = image->registers;
    return 0;
}

SysResult sys_wait(uint64_t pid, uint64_t flags) {
    if (flags != 0)
        return std::unexpected(Errno::Invalid);

    auto& children = current().children;
    const auto child = children.find(pid);
    if (child == children.end())
        return std::unexpected(Errno::NoChild);

    const int64_t status = TRY_OR(child->second->wait_interruptible(), Errno::Interrupted);
    children.erase(child);
    return status;
}

SysResult sys_kill(uint64_t pid, uint64_t signal) {
    if (signal == 0 || signal > abi::MAX_SIGNAL)
        return std::unexpected(Errno::Invalid);

    const auto target = sched::process::find(pid);
    if (target && caller_uid() != users::ROOT_UID && caller_uid() != target->uid)
        return std::unexpected(Errno::NotPermitted);
    if (!target || !sched::signal_process(pid, signal))
        return std::unexpected(Errno::NoSuchProcess);
    return 0;
}

} // namespace kernel::syscall
