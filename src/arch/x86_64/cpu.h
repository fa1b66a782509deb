// Single instructions and control registers of the processor, and switching its features on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kernel/initcall.h"

namespace arch::x86_64::cpu {

constexpr uint64_t FLAG_TRAP = 1 << 8;
constexpr uint64_t FLAG_INTERRUPTS = 1 << 9;
constexpr uint64_t FLAG_DIRECTION = 1 << 10;
constexpr uint64_t FLAG_NESTED_TASK = 1 << 14;
constexpr uint64_t FLAG_ALIGNMENT_CHECK = 1 << 18;

constexpr uint32_t MSR_EFER = 0xC000'0080;

struct CpuidResult {
    uint32_t eax, ebx, ecx, edx;
};

inline CpuidResult cpuid(uint32_t leaf, uint32_t subleaf = 0) {
    CpuidResult result;
    asm volatile("cpuid"
                 : "=a"(result.eax), "=b"(result.ebx), "=c"(result.ecx), "=d"(result.edx)
                 : "a"(leaf), "c"(subleaf));
    return result;
}

inline uint64_t read_msr(uint32_t number) {
    uint32_t low, high;
    asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(number));
    return uint64_t{high} << 32 | low;
}

inline void write_msr(uint32_t number, uint64_t value) {
    asm volatile("wrmsr" : : "c"(number), "a"(uint32_t(value)), "d"(uint32_t(value >> 32)) : "memory");
}

// The address of the last page fault.
inline uint64_t read_cr2() {
    uint64_t value;
    asm volatile("mov %%cr2, %0" : "=r"(value));
    return value;
}

// The active top-level page table.
inline uint64_t read_cr3() {
    uint64_t value;
    asm volatile("mov %%cr3, %0" : "=r"(value));
    return value;
}

// Also empties this processor's TLB: the kernel uses no global pages.
inline void write_cr3(uint64_t root) {
    asm volatile("mov %0, %%cr3" : : "r"(root) : "memory");
}

inline void invalidate_page(uint64_t address) {
    asm volatile("invlpg (%0)" : : "r"(address) : "memory");
}

// The hint for the body of a busy-wait.
inline void pause() {
    asm volatile("pause" : : : "memory");
}

[[noreturn]] inline void halt_forever() {
    for (;;)
        asm volatile("cli; hlt");
}

// The x87 and SSE registers of a program. The kernel never touches them; a fresh value is the power-on state.
struct alignas(16) FpuState {
    uint16_t x87_control = 0x037F;
    std::array<uint8_t, 22> x87_status{};
    uint32_t sse_control = 0x1F80;
    std::array<uint8_t, 484> registers{};

    void save() { asm volatile("fxsave64 %0" : "=m"(*this)); }
    void restore() const { asm volatile("fxrstor64 %0" : : "m"(*this)); }
};
static_assert(sizeof(FpuState) == 512);

// The 12-byte vendor text, such as "GenuineIntel".
std::string_view vendor();

// A word from RDRAND; nothing when the processor lacks it or it has run dry.
std::optional<uint64_t> hardware_random();

// Switches on SSE and the protections (SMEP, SMAP) that the calling processor has.
void enable_features();

// A program may leave the flag set that suspends SMAP, and an interrupt does not clear it.
void close_user_access();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace arch::x86_64::cpu
