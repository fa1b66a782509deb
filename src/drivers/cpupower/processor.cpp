// Register names are those of the Intel and AMD manuals.
#include "drivers/cpupower/processor.h"

#include "base/math.h"

namespace drivers::cpupower {
namespace {

using base::bits;

constexpr std::string_view INTEL = "GenuineIntel";
constexpr std::string_view AMD = "AuthenticAMD";

// Bits of `Identity::power_features`.
constexpr uint32_t HAS_THERMAL_SENSOR = 1 << 0;
constexpr uint32_t HAS_PACKAGE_SENSOR = 1 << 6;
constexpr uint32_t HAS_HWP = 1 << 7;
constexpr uint32_t HAS_ENERGY_PREFERENCE = 1 << 10;

constexpr uint32_t IA32_THERM_STATUS = 0x19C;
constexpr uint32_t MSR_TEMPERATURE_TARGET = 0x1A2;
constexpr uint32_t IA32_PACKAGE_THERM_STATUS = 0x1B1;
constexpr uint32_t IA32_PM_ENABLE = 0x770;
constexpr uint32_t IA32_HWP_CAPABILITIES = 0x771;
constexpr uint32_t IA32_HWP_REQUEST = 0x774;

constexpr uint64_t READING_VALID = 1u << 31;
constexpr uint32_t FIRST_MODEL_WITH_TARGET = 0x1A;
constexpr int32_t DEFAULT_TJ_MAX = 100;
constexpr int32_t LOWEST_TJ_MAX = 60;
constexpr int32_t HIGHEST_TJ_MAX = 130;

constexpr uint32_t FIRST_FAMILY_WITH_SENSOR = 0x10;
constexpr uint8_t NORTHBRIDGE_DEVICE = 0x18;
constexpr uint8_t NORTHBRIDGE_MISC_FUNCTION = 3;
constexpr uint8_t REPORTED_TEMPERATURE = 0xA4;

// From this family on the sensor sits on the system management network, behind a window in the host bridge.
constexpr uint32_t FIRST_FAMILY_WITH_SMN = 0x17;
constexpr uint8_t SMN_INDEX = 0x60;
constexpr uint8_t SMN_DATA = 0x64;
constexpr uint32_t SMN_THERMAL_CONTROL = 0x0005'9800;
constexpr uint32_t RANGE_STARTS_BELOW_ZERO = 1 << 19;
constexpr int32_t RANGE_OFFSET = 49;

uint64_t energy_preference(Profile profile) {
    switch (profile) {
    case Profile::Performance: return 0x00;
    case Profile::PowerSave: return 0xFF;
    default: return 0x80;
    }
}

// The temperature at which the processor throttles; its sensors count down from there.
int32_t tj_max(Processor& processor, const Processor::Identity& identity) {
    if (identity.family != 6 || identity.model < FIRST_MODEL_WITH_TARGET)
        return DEFAULT_TJ_MAX;
    const auto target = static_cast<int32_t>(bits(processor.read_msr(MSR_TEMPERATURE_TARGET), 16, 8));
    return target >= LOWEST_TJ_MAX && target <= HIGHEST_TJ_MAX ? target : DEFAULT_TJ_MAX;
}

std::optional<int32_t> intel_temperature(Processor& processor, const Processor::Identity& identity) {
    if (!(identity.power_features & HAS_THERMAL_SENSOR))
        return std::nullopt;

    const bool whole_package = identity.power_features & HAS_PACKAGE_SENSOR;
    const uint64_t status = processor.read_msr(whole_package ? IA32_PACKAGE_THERM_STATUS : IA32_THERM_STATUS);
    if (!(status & READING_VALID))
        return std::nullopt;
    return tj_max(processor, identity) - static_cast<int32_t>(bits(status, 16, 7));
}

std::optional<int32_t> amd_temperature(Processor& processor, uint32_t family) {
    if (family < FIRST_FAMILY_WITH_SENSOR)
        return std::nullopt;

    const bool through_smn = family >= FIRST_FAMILY_WITH_SMN;
    if (through_smn)
        processor.write_config(0, 0, SMN_INDEX, SMN_THERMAL_CONTROL);
    const uint32_t reading =
        through_smn ? processor.read_config(0, 0, SMN_DATA)
                    : processor.read_config(NORTHBRIDGE_DEVICE, NORTHBRIDGE_MISC_FUNCTION, REPORTED_TEMPERATURE);

    // This is how a missing function reads. Taken for 255 degrees, it would power the machine off.
    if (reading == UINT32_MAX)
        return std::nullopt;
    const auto degrees = static_cast<int32_t>(bits(reading, 24, 8));
    return through_smn && (reading & RANGE_STARTS_BELOW_ZERO) ? degrees - RANGE_OFFSET : degrees;
}

} // namespace

bool supports_hwp(Processor& processor) {
    constexpr uint32_t NEEDED = HAS_HWP | HAS_ENERGY_PREFERENCE;
    const auto identity = processor.identity();
    return identity.vendor == INTEL && !identity.under_hypervisor && (identity.power_features & NEEDED) == NEEDED;
}

void request_profile(Processor& processor, Profile profile) {
    processor.write_msr(IA32_PM_ENABLE, 1);
    const uint64_t capabilities = processor.read_msr(IA32_HWP_CAPABILITIES);
    const uint64_t highest = bits(capabilities, 0, 8);
    const uint64_t lowest = bits(capabilities, 24, 8);
    processor.write_msr(IA32_HWP_REQUEST, lowest | highest << 8 | energy_preference(profile) << 24);
}

std::optional<int32_t> read_temperature(Processor& processor) {
    const auto identity = processor.identity();
    if (identity.under_hypervisor)
        return std::nullopt;
    if (identity.vendor == INTEL)
        return intel_temperature(processor, identity);
    if (identity.vendor == AMD)
        return amd_temperature(processor, identity.family);
    return std::nullopt;
}

} // namespace drivers::cpupower
