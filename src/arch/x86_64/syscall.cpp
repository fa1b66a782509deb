// The model-specific registers behind `syscall`.
#include "arch/x86_64/syscall.h"

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/gdt.h"

extern "C" void syscall_entry();

namespace arch::x86_64::syscall {
namespace {

constexpr uint32_t MSR_SEGMENTS = 0xC000'0081;
constexpr uint32_t MSR_ENTRY = 0xC000'0082;
constexpr uint32_t MSR_FLAG_MASK = 0xC000'0084;
constexpr uint64_t EFER_SYSCALL = 1 << 0;

// `sysret` finds the user's data and code segments 8 and 16 bytes after this selector.
constexpr uint64_t SYSRET_BASE = gdt::USER_DATA - 8;

} // namespace

void enable() {
    cpu::write_msr(MSR_SEGMENTS, SYSRET_BASE << 48 | uint64_t{gdt::KERNEL_CODE} << 32);
    cpu::write_msr(MSR_ENTRY, reinterpret_cast<uint64_t>(syscall_entry));
    cpu::write_msr(MSR_FLAG_MASK, cpu::FLAG_TRAP | cpu::FLAG_INTERRUPTS | cpu::FLAG_DIRECTION | cpu::FLAG_NESTED_TASK |
                                      cpu::FLAG_ALIGNMENT_CHECK);
    cpu::write_msr(cpu::MSR_EFER, cpu::read_msr(cpu::MSR_EFER) | EFER_SYSCALL);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    enable();
    detail.write("syscall and sysret enabled");
    return {};
}

} // namespace arch::x86_64::syscall
