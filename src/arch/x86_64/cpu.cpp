// Switching on the processor's features.
#include "arch/x86_64/cpu.h"

#include <atomic>
#include <bit>

#include "arch/x86_64/cpuinfo.h"

namespace arch::x86_64::cpu {
namespace {

constexpr uint64_t CR0_MONITOR_FPU = 1 << 1;
constexpr uint64_t CR0_EMULATE_FPU = 1 << 2;
constexpr uint64_t CR0_TASK_SWITCHED = 1 << 3;
constexpr uint64_t CR0_NATIVE_FPU_ERRORS = 1 << 5;
constexpr uint64_t CR0_WRITE_PROTECT = 1 << 16;

constexpr uint64_t CR4_GLOBAL_PAGES = 1 << 7;
constexpr uint64_t CR4_FXSAVE = 1 << 9;
constexpr uint64_t CR4_SSE_EXCEPTIONS = 1 << 10;
constexpr uint64_t CR4_FSGSBASE = 1 << 16;
constexpr uint64_t CR4_XSAVE = 1 << 18;
constexpr uint64_t CR4_SMEP = 1 << 20;
constexpr uint64_t CR4_SMAP = 1 << 21;

// The vendor recommends this many tries before RDRAND counts as broken.
constexpr int RDRAND_TRIES = 10;

// Written once by the boot processor, before the others start.
constinit std::array<char, 12> VENDOR{};
constinit bool HAS_RDRAND = false;
constinit bool HAS_SMEP = false;
constinit bool HAS_SMAP = false;

void update_cr0(uint64_t set, uint64_t clear) {
    uint64_t value;
    asm volatile("mov %%cr0, %0" : "=r"(value));
    asm volatile("mov %0, %%cr0" : : "r"((value & ~clear) | set) : "memory");
}

void update_cr4(uint64_t set, uint64_t clear) {
    uint64_t value;
    asm volatile("mov %%cr4, %0" : "=r"(value));
    asm volatile("mov %0, %%cr4" : : "r"((value & ~clear) | set) : "memory");
}

} // namespace

std::string_view vendor() {
    return {VENDOR.data(), VENDOR.size()};
}

std::optional<uint64_t> hardware_random() {
    for (int attempt = 0; HAS_RDRAND && attempt < RDRAND_TRIES; ++attempt) {
        uint64_t value;
        bool ready;
        asm volatile("rdrand %0" : "=r"(value), "=@ccc"(ready));
        if (ready)
            return value;
    }
    return std::nullopt;
}

void enable_features() {
    update_cr0(CR0_MONITOR_FPU | CR0_NATIVE_FPU_ERRORS | CR0_WRITE_PROTECT, CR0_EMULATE_FPU | CR0_TASK_SWITCHED);

    // Programs get no state that a thread switch does not save: neither AVX nor segment bases.
    const uint64_t protections = (HAS_SMEP ? CR4_SMEP : 0) | (HAS_SMAP ? CR4_SMAP : 0);
    update_cr4(CR4_FXSAVE | CR4_SSE_EXCEPTIONS | protections, CR4_GLOBAL_PAGES | CR4_FSGSBASE | CR4_XSAVE);
    asm volatile("fninit");
}

void close_user_access() {
    if (HAS_SMAP)
        asm volatile("clac" : : : "memory");
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const CpuidResult leaf = cpuid(0);
    VENDOR = std::bit_cast<decltype(VENDOR)>(std::array{leaf.ebx, leaf.edx, leaf.ecx});
    HAS_RDRAND = cpuinfo::has("rdrand");
    HAS_SMEP = cpuinfo::has("smep");
    HAS_SMAP = cpuinfo::has("smap");

    if (!cpuinfo::has("fxsr") || !cpuinfo::has("sse2"))
        return std::unexpected("the processor lacks SSE2");

    enable_features();
    detail.write("{}, SSE2{}{}", vendor(), HAS_SMEP ? ", SMEP" : "", HAS_SMAP ? ", SMAP" : "");
    return {};
}

} // namespace arch::x86_64::cpu
