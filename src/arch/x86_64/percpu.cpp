// The processors' own records.
#include "arch/x86_64/percpu.h"

#include <array>

#include "arch/x86_64/cpu.h"

namespace arch::x86_64::percpu {
namespace {

constexpr uint32_t MSR_GS_BASE = 0xC000'0101;
constexpr uint32_t MSR_SWAPPED_GS_BASE = 0xC000'0102;

struct alignas(64) CacheLine {
    Cpu cpu;
};

constinit std::array<CacheLine, MAX_CPUS> CPUS{};

} // namespace

Cpu& of(size_t index) {
    return CPUS[index].cpu;
}

void install(size_t index) {
    Cpu& record = of(index);
    record.self = &record;
    record.index = index;

    // Loading a selector clears the base, so the selectors come first and are left alone afterwards.
    asm volatile("mov %0, %%fs; mov %0, %%gs" : : "r"(0));
    cpu::write_msr(MSR_GS_BASE, reinterpret_cast<uint64_t>(&record));
    cpu::write_msr(MSR_SWAPPED_GS_BASE, 0);
}

} // namespace arch::x86_64::percpu
