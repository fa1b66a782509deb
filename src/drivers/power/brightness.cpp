// Brightness goes through the graphics chip's PWM where the firmware left one running, else through ACPI's _BCM.
#include <algorithm>
#include <ranges>
#include <set>

#include "aml/aml.h"
#include "base/math.h"
#include "drivers/backlight/backlight.h"
#include "drivers/power/power.h"

namespace drivers::power {
namespace {

// _BCL begins with the default levels on mains and on battery.
constexpr size_t DEFAULT_LEVELS = 2;

std::vector<uint64_t> levels_of(aml::NodeIndex output) {
    const auto list = aml::evaluate_child(output, "_BCL");
    const auto* elements = aml::package_from(list);
    if (!elements)
        return {};

    std::set<uint64_t> levels;
    for (const aml::Value& element : *elements | std::views::drop(DEFAULT_LEVELS)) {
        if (const auto level = element.as_integer())
            levels.insert(*level);
    }
    return {levels.begin(), levels.end()};
}

bool set_through_acpi(uint32_t percent) {
    const auto found = backlight();
    if (!found)
        return false;

    const uint64_t level = found->levels[base::div_ceil(percent * (found->levels.size() - 1), 100)];
    const auto result = aml::evaluate_child(found->output, "_BCM", {aml::Value::integer(level)});
    return aml::value_from(result) != nullptr;
}

} // namespace

constinit std::atomic<uint32_t> BRIGHTNESS{100};

std::optional<AcpiBacklight> backlight() {
    for (const aml::NodeIndex output : aml::find_parents_with("_BCM")) {
        if (auto levels = levels_of(output); !levels.empty())
            return AcpiBacklight{output, std::move(levels)};
    }
    return std::nullopt;
}

bool has_backlight() {
    return drivers::backlight::KIND != drivers::backlight::Layout::None || backlight();
}

bool set_brightness(uint32_t percent) {
    percent = std::min(percent, 100u);
    if (!drivers::backlight::set(percent) && !set_through_acpi(percent))
        return false;
    BRIGHTNESS = percent;
    return true;
}

} // namespace drivers::power
