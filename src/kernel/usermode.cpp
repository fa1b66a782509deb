// The table of the built-in programs, whose code is in usermode_programs.S, and the boot's check of user mode.
#include "kernel/usermode.h"

#include <algorithm>

#include "arch/x86_64/idt.h"
#include "kernel/users.h"

namespace kernel::usermode {

extern "C" const uint8_t hello_program[], fault_program[], privileged_program[], spin_program[], counter_program[],
    end_of_programs[];

constexpr std::array<Program, 5> PROGRAMS{{
    {"hello", "write/uptime/sleep/getpid syscalls, exits with 42", hello_program, fault_program},
    {"fault", "reads kernel memory, must be killed by a page fault", fault_program, privileged_program},
    {"privileged", "executes cli, must be killed by a general protection fault", privileged_program, spin_program},
    {"spin", "busy loop forever; shows preemption (stop it with kill)", spin_program, counter_program},
    {"counter", "prints 5 ticks 100 ms apart, exits with 5", counter_program, end_of_programs},
}};

const Program* find(std::string_view name) {
    const auto found = std::ranges::find(PROGRAMS, name, &Program::name);
    return found != PROGRAMS.end() ? &*found : nullptr;
}

base::Result<sched::process::Started> spawn(const Program& program) {
    using namespace memory;
    constexpr std::string_view OUT_OF_MEMORY = "out of memory";

    const base::Bytes code{program.code, program.code_end};
    const uint32_t uid = users::effective_uid();
    auto space = AddressSpace::create(uid);
    if (!space || !space->map(USER_IMAGE_BASE, pages_for(code.size()), Protection::Executable) ||
        !space->map(USER_STACK_TOP - PAGE_SIZE, 1, Protection::ReadWrite))
        return std::unexpected(OUT_OF_MEMORY);
    space->load(USER_IMAGE_BASE, code);

    const auto process = std::make_shared<sched::process::Process>();
    process->name = program.name;
    process->uid = uid;
    process->memory = std::move(space);

    const auto registers = sched::process::initial_registers(USER_IMAGE_BASE, USER_STACK_TOP);
    return TRY_OR(sched::process::start(process, registers), OUT_OF_MEMORY);
}

base::Result<int64_t> run(const Program& program) {
    return TRY(spawn(program)).completion->wait();
}

initcall::Result init(initcall::Detail& detail) {
    namespace idt = arch::x86_64::idt;

    const bool passed = run(*find("hello")) == 42 &&
                        run(*find("fault")) == abi::EXCEPTION_STATUS_BASE - idt::PAGE_FAULT_VECTOR &&
                        run(*find("privileged")) == abi::EXCEPTION_STATUS_BASE - idt::GENERAL_PROTECTION_VECTOR;
    TRY(initcall::self_test("usermode", passed));

    detail.write("system calls work, and ring 3 is confined");
    return {};
}

} // namespace kernel::usermode
