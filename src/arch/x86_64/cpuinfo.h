// What CPUID tells about the processor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arch::x86_64::cpuinfo {

struct Cache {
    uint32_t level;
    std::string_view type; // "data", "instruction" or "unified"
    uint32_t size_kib;
};

struct CpuInfo {
    std::string vendor;
    std::string brand; // trimmed; empty when the processor has none
    uint32_t family;
    uint32_t model;
    uint32_t stepping;
    std::optional<uint32_t> base_mhz;
    std::optional<std::string> hypervisor;
    std::vector<Cache> caches;
    uint32_t logical_per_package; // may be 0
    std::vector<std::string_view> features;
};

CpuInfo read();

// Whether the processor has a feature of `CpuInfo::features`, such as "smep". Needs no heap.
bool has(std::string_view feature);

// Whether a software emulator, rather than hardware, runs the instructions.
bool emulated();

// Whether the calling processor is an efficiency core of a hybrid package.
bool is_efficiency_core();

} // namespace arch::x86_64::cpuinfo
