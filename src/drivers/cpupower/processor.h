// Hardware-controlled performance states (HWP) and temperature sensors of Intel and AMD processors. The processor is
// handed in, so that tests can stand in for models that no emulator offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "drivers/cpupower/profile.h"

namespace drivers::cpupower {

class Processor {
public:
    struct Identity {
        std::string_view vendor;
        uint32_t family; // with the extended fields
        uint32_t model;
        bool under_hypervisor;
        uint32_t power_features; // EAX of CPUID leaf 6; 0 without that leaf
    };

    virtual Identity identity() = 0;

    // A register that the processor lacks faults, so each use is guarded by `identity`.
    virtual uint64_t read_msr(uint32_t number) = 0;
    virtual void write_msr(uint32_t number, uint64_t value) = 0;

    // Configuration registers of the processor's own PCI functions, on bus 0.
    virtual uint32_t read_config(uint8_t device, uint8_t function, uint8_t offset) = 0;
    virtual void write_config(uint8_t device, uint8_t function, uint8_t offset, uint32_t value) = 0;

protected:
    ~Processor() = default;
};

bool supports_hwp(Processor& processor);

// Lets a processor that `supports_hwp` choose its own speed, leaning the way of the profile.
void request_profile(Processor& processor, Profile profile);

// In degrees Celsius.
std::optional<int32_t> read_temperature(Processor& processor);

} // namespace drivers::cpupower
