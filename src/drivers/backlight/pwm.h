// The backlight PWM of the south display engine, in the register window of an Intel GPU.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "drivers/registers.h"

namespace drivers::backlight {

enum class Layout : uint8_t {
    None,
    Separate, // period and duty in a register each: the chipsets from CNP on
    Packed,   // both in one register: LPT and SPT
};

std::string_view to_string(Layout layout);

// Tells the layout by which reading of the registers makes sense. `None` also when the PWM is switched off.
Layout detect_layout(Window registers);

struct Cycle {
    uint32_t period;
    uint32_t duty; // the part of the period in which the light is on
};

// Without a layout it touches no register and every operation fails.
struct Pwm {
    std::optional<Cycle> period_and_duty() const;
    // In percent.
    std::optional<uint32_t> get() const;
    bool set(uint32_t percent) const;

    Window registers;
    Layout layout;
};

} // namespace drivers::backlight
