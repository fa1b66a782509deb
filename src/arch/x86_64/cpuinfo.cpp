// Decoding the CPUID leaves.
#include "arch/x86_64/cpuinfo.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "arch/x86_64/cpu.h"
#include "base/text.h"

namespace arch::x86_64::cpuinfo {
namespace {

using cpu::CpuidResult;

constexpr uint32_t LEAF_BASIC = 1;
constexpr uint32_t LEAF_CACHES = 4;
constexpr uint32_t LEAF_STRUCTURED = 7;
constexpr uint32_t LEAF_FREQUENCY = 0x16;
constexpr uint32_t LEAF_HYBRID = 0x1A;
constexpr uint32_t LEAF_HYPERVISOR = 0x4000'0000;
constexpr uint32_t LEAF_EXTENDED_RANGE = 0x8000'0000;
constexpr uint32_t LEAF_EXTENDED = 0x8000'0001;
constexpr uint32_t LEAF_BRAND = 0x8000'0002;
constexpr uint32_t LEAF_AMD_L1 = 0x8000'0005;
constexpr uint32_t LEAF_AMD_L2_L3 = 0x8000'0006;
constexpr uint32_t LEAF_POWER = 0x8000'0007;

constexpr auto EBX = &CpuidResult::ebx;
constexpr auto ECX = &CpuidResult::ecx;
constexpr auto EDX = &CpuidResult::edx;

struct Feature {
    std::string_view name;
    uint32_t leaf;
    uint32_t CpuidResult::* word;
    uint8_t bit;
};

constexpr Feature FEATURES[] = {
    {"fpu", LEAF_BASIC, EDX, 0},           {"tsc", LEAF_BASIC, EDX, 4},           {"apic", LEAF_BASIC, EDX, 9},
    {"pat", LEAF_BASIC, EDX, 16},          {"fxsr", LEAF_BASIC, EDX, 24},         {"sse", LEAF_BASIC, EDX, 25},
    {"sse2", LEAF_BASIC, EDX, 26},         {"sse3", LEAF_BASIC, ECX, 0},          {"pclmul", LEAF_BASIC, ECX, 1},
    {"vmx", LEAF_BASIC, ECX, 5},           {"ssse3", LEAF_BASIC, ECX, 9},         {"fma", LEAF_BASIC, ECX, 12},
    {"sse4.1", LEAF_BASIC, ECX, 19},       {"sse4.2", LEAF_BASIC, ECX, 20},       {"x2apic", LEAF_BASIC, ECX, 21},
    {"popcnt", LEAF_BASIC, ECX, 23},       {"aes", LEAF_BASIC, ECX, 25},          {"xsave", LEAF_BASIC, ECX, 26},
    {"avx", LEAF_BASIC, ECX, 28},          {"rdrand", LEAF_BASIC, ECX, 30},       {"hypervisor", LEAF_BASIC, ECX, 31},
    {"bmi1", LEAF_STRUCTURED, EBX, 3},     {"avx2", LEAF_STRUCTURED, EBX, 5},     {"smep", LEAF_STRUCTURED, EBX, 7},
    {"bmi2", LEAF_STRUCTURED, EBX, 8},     {"erms", LEAF_STRUCTURED, EBX, 9},     {"avx512f", LEAF_STRUCTURED, EBX, 16},
    {"rdseed", LEAF_STRUCTURED, EBX, 18},  {"smap", LEAF_STRUCTURED, EBX, 20},    {"sha", LEAF_STRUCTURED, EBX, 29},
    {"hybrid", LEAF_STRUCTURED, EDX, 15},  {"svm", LEAF_EXTENDED, ECX, 2},        {"nx", LEAF_EXTENDED, EDX, 20},
    {"1gb-pages", LEAF_EXTENDED, EDX, 26}, {"invariant-tsc", LEAF_POWER, EDX, 8},
};

// All zero for a leaf that the processor does not have.
CpuidResult query(uint32_t leaf, uint32_t subleaf = 0) {
    const uint32_t highest = cpu::cpuid(leaf & LEAF_EXTENDED_RANGE).eax;
    return leaf <= highest ? cpu::cpuid(leaf, subleaf) : CpuidResult{};
}

bool present(const Feature& feature) {
    return query(feature.leaf).*feature.word >> feature.bit & 1;
}

template <size_t SIZE>
std::string_view up_to_nul(const std::array<char, SIZE>& text) {
    return {text.begin(), std::ranges::find(text, '\0')};
}

std::array<char, 12> hypervisor_signature() {
    const CpuidResult leaf = cpu::cpuid(LEAF_HYPERVISOR);
    return std::bit_cast<std::array<char, 12>>(std::array{leaf.ebx, leaf.ecx, leaf.edx});
}

std::string brand() {
    const std::array leaves{query(LEAF_BRAND), query(LEAF_BRAND + 1), query(LEAF_BRAND + 2)};
    return std::string{base::trim(up_to_nul(std::bit_cast<std::array<char, 48>>(leaves)))};
}

std::vector<Cache> enumerated_caches() {
    constexpr std::array<std::string_view, 3> TYPES{"data", "instruction", "unified"};
    constexpr uint32_t MAX_CACHES = 16;

    std::vector<Cache> caches;
    for (uint32_t index = 0; index < MAX_CACHES; ++index) {
        const CpuidResult leaf = query(LEAF_CACHES, index);
        const uint32_t type = leaf.eax & 0x1F;
        if (type == 0 || type > TYPES.size())
            break;

        const uint64_t ways = (leaf.ebx >> 22) + 1;
        const uint64_t partitions = (leaf.ebx >> 12 & 0x3FF) + 1;
        const uint64_t line_size = (leaf.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t{leaf.ecx} + 1;
        caches.push_back({leaf.eax >> 5 & 7, TYPES[type - 1], uint32_t(ways * partitions * line_size * sets / 1024)});
    }
    return caches;
}

std::vector<Cache> amd_caches() {
    const CpuidResult inner = query(LEAF_AMD_L1);
    const CpuidResult outer = query(LEAF_AMD_L2_L3);
    std::vector<Cache> caches{
        {1, "data", inner.ecx >> 24},
        {1, "instruction", inner.edx >> 24},
        {2, "unified", outer.ecx >> 16},
        {3, "unified", (outer.edx >> 18) * 512},
    };
    std::erase_if(caches, [](const Cache& cache) { return cache.size_kib == 0; });
    return caches;
}

void decode_signature(uint32_t signature, CpuInfo& info) {
    const uint32_t base_family = signature >> 8 & 0xF;
    info.family = base_family;
    info.model = signature >> 4 & 0xF;
    info.stepping = signature & 0xF;

    if (base_family == 0xF)
        info.family += signature >> 20 & 0xFF;
    if (base_family == 6 || base_family == 0xF)
        info.model |= (signature >> 16 & 0xF) << 4;
}

} // namespace

CpuInfo read() {
    const CpuidResult basic = query(LEAF_BASIC);

    CpuInfo info{};
    info.vendor = cpu::vendor();
    info.brand = brand();
    decode_signature(basic.eax, info);
    info.logical_per_package = basic.ebx >> 16 & 0xFF;

    if (const uint32_t mhz = query(LEAF_FREQUENCY).eax & 0xFFFF)
        info.base_mhz = mhz;
    if (has("hypervisor"))
        info.hypervisor.emplace(up_to_nul(hypervisor_signature()));

    info.caches = enumerated_caches();
    if (info.caches.empty())
        info.caches = amd_caches();

    for (const Feature& feature : FEATURES) {
        if (present(feature))
            info.features.push_back(feature.name);
    }
    return info;
}

bool has(std::string_view feature) {
    const auto found = std::ranges::find(FEATURES, feature, &Feature::name);
    return found != std::end(FEATURES) && present(*found);
}

bool emulated() {
    enum class Answer : uint8_t { Unknown, No, Yes };
    static constinit std::atomic<Answer> answer{Answer::Unknown};

    if (answer == Answer::Unknown)
        answer = has("hypervisor") && up_to_nul(hypervisor_signature()) == "TCGTCGTCGTCG" ? Answer::Yes : Answer::No;
    return answer == Answer::Yes;
}

bool is_efficiency_core() {
    constexpr uint32_t EFFICIENCY_CORE_TYPE = 0x20;
    return has("hybrid") && query(LEAF_HYBRID).eax >> 24 == EFFICIENCY_CORE_TYPE;
}

} // namespace arch::x86_64::cpuinfo
