// Applies processor.h to the processors that the kernel runs on.
#include "drivers/cpupower/cpupower.h"

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/smp.h"
#include "drivers/cpupower/processor.h"
#include "drivers/pci.h"
#include "log/log.h"

namespace drivers::cpupower {
namespace {

namespace cpu = arch::x86_64::cpu;

constexpr uint32_t POWER_FEATURES_LEAF = 6;

class ThisProcessor final : public Processor {
public:
    Identity identity() override {
        const auto info = arch::x86_64::cpuinfo::read();
        const bool has_power_leaf = cpu::cpuid(0).eax >= POWER_FEATURES_LEAF;
        return {
            .vendor = cpu::vendor(),
            .family = info.family,
            .model = info.model,
            .under_hypervisor = info.hypervisor.has_value(),
            .power_features = has_power_leaf ? cpu::cpuid(POWER_FEATURES_LEAF).eax : 0,
        };
    }

    uint64_t read_msr(uint32_t number) override { return cpu::read_msr(number); }
    void write_msr(uint32_t number, uint64_t value) override { cpu::write_msr(number, value); }

    uint32_t read_config(uint8_t device, uint8_t function, uint8_t offset) override {
        return pci::read_config(0, device, function, offset);
    }

    void write_config(uint8_t device, uint8_t function, uint8_t offset, uint32_t value) override {
        pci::write_config(0, device, function, offset, value);
    }
};

constinit ThisProcessor THIS_PROCESSOR;

void apply_local() {
    request_profile(THIS_PROCESSOR, PROFILE);
}

} // namespace

constinit std::atomic<Profile> PROFILE{Profile::Balanced};

bool set_profile(Profile profile) {
    PROFILE = profile;
    if (!supports_hwp(THIS_PROCESSOR))
        return false;

    arch::x86_64::smp::run_on_all(apply_local);
    log::serial("cpupower: profile {}\n", profile);
    return true;
}

bool has_hwp() {
    return supports_hwp(THIS_PROCESSOR);
}

std::optional<int32_t> temperature() {
    return read_temperature(THIS_PROCESSOR);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    if (set_profile(Profile::Balanced))
        detail.write("Intel HWP, profile balanced");
    else
        detail.write("frequency managed by firmware");

    if (const auto degrees = temperature())
        detail.write(", {} °C", *degrees);
    return {};
}

} // namespace drivers::cpupower
