// The logic of vsync.h over the registers and the clock that it reads, so that a model can stand in for them.
#pragma once

#include <cstdint>
#include <optional>

#include "base/function_ref.h"

namespace drivers::gpu::vsync {

class Signals {
public:
    virtual uint64_t now_ns() = 0;

    // The PCI device id of the Intel GPU whose registers `read_intel` reaches; nothing when there is none.
    virtual std::optional<uint16_t> intel_device() = 0;
    virtual uint32_t read_intel(uint32_t offset) = 0;

    // The VGA input status register 1.
    virtual uint8_t read_vga_status() = 0;

protected:
    ~Signals() = default;
};

// Watches a signal for 100 ms and gives its period in microseconds, if it looks like the blank of a display.
std::optional<uint32_t> measure(Signals& signals, base::FunctionRef<bool()> in_blank);

// Sets SOURCE and PERIOD_US.
void choose_source(Signals& signals, uint32_t display_height);

void wait_for_blank(Signals& signals);

} // namespace drivers::gpu::vsync
