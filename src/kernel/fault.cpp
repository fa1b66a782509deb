// Reports of exceptions and panics. Nothing here needs the heap or trusts a lock, since either may be what broke.
#include "kernel/fault.h"

#include <array>
#include <atomic>
#include <string_view>

#include "arch/x86_64/idt.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/percpu.h"
#include "base/panic.h"
#include "kernel/crash/crash.h"
#include "kernel/watchdog.h"
#include "log/log.h"
#include "memory/image.h"
#include "sched/process.h"

namespace kernel::fault {
namespace {

using namespace arch::x86_64;

constexpr std::array<std::string_view, 22> EXCEPTION_NAMES{
    "Divide error",
    "Debug",
    "Non-maskable interrupt",
    "Breakpoint",
    "Overflow",
    "Bound range exceeded",
    "Invalid opcode",
    "Device not available",
    "Double fault",
    "Coprocessor segment overrun",
    "Invalid TSS",
    "Segment not present",
    "Stack-segment fault",
    "General protection fault",
    "Page fault",
    "Reserved",
    "x87 floating-point error",
    "Alignment check",
    "Machine check",
    "SIMD floating-point error",
    "Virtualization exception",
    "Control protection exception",
};

constexpr size_t MAX_BACKTRACE = 16;

constinit std::atomic<bool> REPORTING{false};

std::string_view name_of(uint64_t vector) {
    return vector < EXCEPTION_NAMES.size() ? EXCEPTION_NAMES[vector] : "Reserved";
}

bool is_kernel_code(uint64_t address) {
    return address >= reinterpret_cast<uint64_t>(memory::text_start) &&
           address < reinterpret_cast<uint64_t>(memory::text_end);
}

// Only the first crash is reported; a second would write over it, or come from the report itself.
void begin_report() {
    interrupts::disable();

    // The locks that this processor holds will never be released, so they must not count against the report.
    percpu::current().atomic_depth = 0;
    if (REPORTING.exchange(true) || crash::SHOWN)
        crash::wait_for_reboot();
}

// Follows the frame pointers. Each caller is given by an address inside its call instruction.
void print_backtrace(uint64_t instruction, uint64_t frame_pointer) {
    struct StackFrame {
        uint64_t caller_frame;
        uint64_t return_address;
    };

    base::FixedText<20 * (MAX_BACKTRACE + 1)> addresses;
    addresses.append("{:#x}", instruction);

    const memory::StackBounds stack = sched::current_stack();
    for (size_t depth = 0; depth < MAX_BACKTRACE; ++depth) {
        if (!stack.contains(frame_pointer) || !stack.contains(frame_pointer + sizeof(StackFrame) - 1))
            break;

        const auto& frame = *reinterpret_cast<const StackFrame*>(frame_pointer);
        if (frame.return_address == 0) // the first frame of a thread, which nothing called
            break;
        addresses.append(" {:#x}", frame.return_address - 1);
        frame_pointer = frame.caller_frame;
    }
    log::emergency("backtrace: {}\n", addresses.view());
}

// The two exceptions whose names say little about the usual mistake behind them.
std::string_view likely_cause(const Frame& frame) {
    constexpr uint16_t UD2 = 0x0B0F;

    if (frame.vector == idt::INVALID_OPCODE_VECTOR && is_kernel_code(frame.rip) &&
        *reinterpret_cast<const uint16_t*>(frame.rip) == UD2)
        return "a run-time check failed, such as an index out of range or an empty optional";

    const bool memory_fault = frame.vector == idt::DOUBLE_FAULT_VECTOR || frame.vector == idt::PAGE_FAULT_VECTOR;
    const uint64_t bottom = sched::current_stack().bottom;
    if (memory_fault && memory::StackBounds{bottom - memory::KernelStack::GUARD_SIZE, bottom}.contains(cpu::read_cr2()))
        return "kernel stack overflow";
    return {};
}

[[noreturn]] void report_exception(const Frame& frame) {
    begin_report();

    std::array<crash::Line, 2> details;
    auto& [state, registers] = details;
    state.append("rip={:#018x} rsp={:#018x} rflags={:#x} error={:#x} cr2={:#x}", frame.rip, frame.rsp, frame.rflags,
                 frame.error, cpu::read_cr2());
    registers.append("rax={:#x} rbx={:#x} rcx={:#x} rdx={:#x} rsi={:#x} rdi={:#x} rbp={:#x}", frame.rax, frame.rbx,
                     frame.rcx, frame.rdx, frame.rsi, frame.rdi, frame.rbp);

    log::emergency("\nKERNEL EXCEPTION {} ({}) on CPU {}, thread {}\n{}\n{}\n", frame.vector, name_of(frame.vector),
                   percpu::index(), sched::current_thread_id(), state.view(), registers.view());
    if (const auto cause = likely_cause(frame); !cause.empty())
        log::emergency("cause: {}\n", cause);
    print_backtrace(frame.rip, frame.rbp);

    crash::Line title;
    title.append("Çekirdek istisnası: {} ({})", frame.vector, name_of(frame.vector));
    crash::raise({title.view(), details, "exception"});
}

// A double fault or a machine check is the machine's trouble, whoever was running.
bool is_programs_fault(const Frame& frame) {
    return frame.from_user() && frame.vector != idt::DOUBLE_FAULT_VECTOR && frame.vector != idt::MACHINE_CHECK_VECTOR;
}

[[noreturn]] void end_program(const Frame& frame) {
    const uint64_t address = frame.vector == idt::PAGE_FAULT_VECTOR ? cpu::read_cr2() : 0;
    interrupts::enable();

    const sched::process::Process& process = *sched::current_process();
    // A user's programs can crash as often as they like, under any name: the line counts against him.
    log::for_user(process.uid, "process: {} (pid {}) killed by exception {} ({}) at {:#x}, address {:#x}\n",
                  process.name, process.pid, frame.vector, name_of(frame.vector), frame.rip, address);
    sched::exit_current(abi::EXCEPTION_STATUS_BASE - static_cast<int64_t>(frame.vector));
}

} // namespace

void handle(const Frame& frame) {
    // A stray NMI may have interrupted the holder of any lock, so it cannot even be logged.
    if (frame.vector == idt::NMI_VECTOR) {
        watchdog::nmi(frame);
        return;
    }

    if (is_programs_fault(frame))
        end_program(frame);
    report_exception(frame);
}

} // namespace kernel::fault

void base::on_panic(std::string_view message, std::source_location where) {
    using namespace kernel::fault;
    begin_report();

    kernel::crash::Line information;
    information.append("{} at {}:{}", message, where.file_name(), where.line());
    log::emergency("\nKERNEL PANIC: {}\n", information.view());
    print_backtrace(reinterpret_cast<uint64_t>(&base::on_panic),
                    reinterpret_cast<uint64_t>(__builtin_frame_address(0)));

    kernel::crash::raise({"Çekirdek paniği", {&information, 1}, "panic"});
}
