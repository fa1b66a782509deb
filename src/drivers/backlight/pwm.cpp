// Only the duty is ever changed; the firmware chose the period to suit the panel.
#include "drivers/backlight/pwm.h"

#include <algorithm>

namespace drivers::backlight {
namespace {

constexpr Register<uint32_t> CONTROL{0xC8250};
constexpr uint32_t ENABLED = 1u << 31;
constexpr Register<uint32_t> PERIOD{0xC8254}; // when packed: the period in the upper half, the duty in the lower
constexpr Register<uint32_t> DUTY{0xC8258};

Cycle unpack(uint32_t packed) {
    return {.period = packed >> 16, .duty = packed & 0xFFFF};
}

} // namespace

std::string_view to_string(Layout layout) {
    return layout == Layout::Separate ? "CNP+" : layout == Layout::Packed ? "LPT/SPT" : "none";
}

Layout detect_layout(Window registers) {
    if (!(registers.read(CONTROL) & ENABLED))
        return Layout::None;

    const uint32_t period = registers.read(PERIOD);
    const uint32_t duty = registers.read(DUTY);
    if (period != UINT32_MAX && duty >= 1 && duty <= period)
        return Layout::Separate;

    const Cycle packed = unpack(period);
    return packed.period != 0 && packed.duty <= packed.period ? Layout::Packed : Layout::None;
}

std::optional<Cycle> Pwm::period_and_duty() const {
    if (layout == Layout::None)
        return std::nullopt;
    const uint32_t period = registers.read(PERIOD);
    return layout == Layout::Packed ? unpack(period) : Cycle{period, registers.read(DUTY)};
}

std::optional<uint32_t> Pwm::get() const {
    const Cycle cycle = TRY(period_and_duty());
    if (cycle.period == 0)
        return std::nullopt;
    return std::min<uint64_t>(uint64_t{cycle.duty} * 100 / cycle.period, 100);
}

bool Pwm::set(uint32_t percent) const {
    const auto cycle = period_and_duty();
    if (!cycle)
        return false;

    const auto duty = static_cast<uint32_t>(uint64_t{cycle->period} * std::min(percent, 100u) / 100);
    if (layout == Layout::Packed)
        registers.write(PERIOD, cycle->period << 16 | duty);
    else
        registers.write(DUTY, duty);
    return true;
}

} // namespace drivers::backlight
