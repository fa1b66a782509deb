// The package layouts are those of the ACPI specification's "Control Method Batteries".
#include "drivers/battery/record.h"

#include <algorithm>

#include "aml/value.h"
#include "base/text.h"
#include "base/try.h"

namespace drivers::battery {
namespace {

using Elements = std::span<const aml::Value>;

struct InfoPositions {
    size_t power_unit, design_capacity, full_capacity, design_voltage, model, serial, kind, oem;
};

constexpr InfoPositions BIF{0, 1, 2, 4, 9, 10, 11, 12};
constexpr InfoPositions BIX{1, 2, 3, 5, 16, 17, 18, 19};
constexpr uint64_t UNIT_MILLIWATTS = 0;

enum StatePosition { STATE, RATE, REMAINING, VOLTAGE };
constexpr uint64_t DISCHARGING = 1 << 0;
constexpr uint64_t CHARGING = 1 << 1;
constexpr uint64_t CRITICAL = 1 << 2;

std::optional<uint64_t> integer(Elements elements, size_t position) {
    return position < elements.size() ? elements[position].as_integer() : std::nullopt;
}

// All ones, of either width, mean that the battery cannot tell.
std::optional<uint64_t> figure(Elements elements, size_t position) {
    const auto number = integer(elements, position);
    return number == UINT32_MAX || number == UINT64_MAX ? std::nullopt : number;
}

// Firmware's text, made safe to show: a model number that holds escape sequences must not take over the console.
std::string text(Elements elements, size_t position) {
    if (position >= elements.size())
        return {};
    if (const auto* string = elements[position].if_string())
        return base::printable(base::trim(*string));
    if (const auto* bytes = elements[position].if_buffer())
        return base::printable(base::trim(aml::value::bytes_to_text(*bytes)));
    return {};
}

// amount * factor / divisor, without overflow on the way.
uint64_t scaled(uint64_t amount, uint64_t factor, uint64_t divisor) {
    return static_cast<uint64_t>(std::min<__uint128_t>(__uint128_t{amount} * factor / divisor, UINT64_MAX));
}

aml::Elements integers(std::initializer_list<uint64_t> numbers) {
    aml::Elements elements;
    for (const uint64_t number : numbers)
        elements.push_back(aml::Value::integer(number));
    return elements;
}

} // namespace

std::string_view Battery::name() const {
    if (path.empty())
        return "BAT";
    const auto parts = base::rsplit_once(path, ".");
    return parts ? parts->second : path;
}

std::optional<uint32_t> Battery::percent() const {
    const uint64_t capacity = TRY(full());
    if (capacity == 0)
        return std::nullopt;
    return scaled(std::min(TRY(remaining), capacity), 100, capacity);
}

std::string_view Battery::state_word() const {
    if (charging)
        return "charging";
    return discharging ? "discharging" : "idle/full";
}

std::optional<uint64_t> Battery::minutes_left() const {
    if (rate.value_or(0) == 0 || !(discharging || charging))
        return std::nullopt;

    const uint64_t charge = TRY(remaining);
    const uint64_t to_go = discharging ? charge : std::max(TRY(full()), charge) - charge;
    return scaled(to_go, 60, *rate);
}

void apply_info(Battery& battery, Elements elements, InfoLayout layout) {
    const InfoPositions& at = layout == InfoLayout::Bix ? BIX : BIF;
    battery.mwh = integer(elements, at.power_unit) == UNIT_MILLIWATTS;
    battery.design_capacity = figure(elements, at.design_capacity);
    battery.full_capacity = figure(elements, at.full_capacity);
    battery.design_voltage = figure(elements, at.design_voltage);
    battery.model = text(elements, at.model);
    battery.serial = text(elements, at.serial);
    battery.kind = text(elements, at.kind);
    battery.oem = text(elements, at.oem);
}

void apply_state(Battery& battery, Elements elements) {
    const uint64_t state = integer(elements, STATE).value_or(0);
    battery.discharging = state & DISCHARGING;
    battery.charging = state & CHARGING;
    battery.critical = state & CRITICAL;
    battery.rate = figure(elements, RATE);
    battery.remaining = figure(elements, REMAINING);
    battery.voltage = figure(elements, VOLTAGE);
}

bool self_test() {
    Battery battery;
    apply_info(battery, integers({1, 5000, 4000, 1, 11100}), InfoLayout::Bif);
    apply_state(battery, integers({DISCHARGING, 1000, 3000, UINT32_MAX}));
    return battery.percent() == 75 && battery.rate == 1000 && battery.discharging && !battery.charging &&
           battery.minutes_left() == 180 && !battery.voltage;
}

} // namespace drivers::battery
