// Finds the battery and adapter devices and calls their methods. Each call takes the AML lock on its own.
#include "drivers/battery/battery.h"

#include <algorithm>

#include "aml/aml.h"
#include "base/try.h"
#include "log/log.h"

namespace drivers::battery {
namespace {

constexpr std::string_view BATTERY_ID = "PNP0C0A";
constexpr std::string_view AC_ADAPTER_ID = "ACPI0003";

bool read_info(Battery& battery, aml::NodeIndex device, std::string_view method, InfoLayout layout) {
    const auto info = aml::evaluate_child(device, method);
    const auto* elements = aml::package_from(info);
    if (elements)
        apply_info(battery, *elements, layout);
    return elements != nullptr;
}

bool has_mains_power(aml::NodeIndex adapter) {
    const auto source = aml::evaluate_child(adapter, "_PSR");
    const auto* value = aml::value_from(source);
    return value && value->if_integer() && *value->if_integer() != 0;
}

template <class T>
std::string optional_text(const std::optional<T>& figure) {
    return figure ? base::format("Some({})", *figure) : "None";
}

void log_battery(const Battery& battery) {
    const auto percent = battery.percent();
    log::serial("battery: {} present={} {}% {} remaining={} full={} rate={} model='{}'\n", battery.path,
                battery.present, percent ? static_cast<int>(*percent) : -1, battery.state_word(),
                optional_text(battery.remaining), optional_text(battery.full_capacity), optional_text(battery.rate),
                battery.model);
}

} // namespace

Battery read_battery(aml::NodeIndex device) {
    Battery battery;
    battery.path = aml::path_of(device).value_or("");
    battery.present = aml::device_status(device).value_or(0) & aml::STATUS_BATTERY_PRESENT;
    if (!battery.present)
        return battery;

    if (!read_info(battery, device, "_BIX", InfoLayout::Bix))
        read_info(battery, device, "_BIF", InfoLayout::Bif);

    const auto state = aml::evaluate_child(device, "_BST");
    if (const auto* elements = aml::package_from(state))
        apply_state(battery, *elements);
    else if (state && !*state)
        log::serial("battery: {}._BST failed: {}\n", battery.path, state->error());
    return battery;
}

std::vector<Battery> read_all() {
    std::vector<Battery> batteries;
    for (const aml::NodeIndex device : aml::find_devices(BATTERY_ID))
        batteries.push_back(read_battery(device));
    return batteries;
}

std::optional<bool> ac_online() {
    const auto adapters = aml::find_devices(AC_ADAPTER_ID);
    if (adapters.empty())
        return std::nullopt;
    return std::ranges::any_of(adapters, has_mains_power);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    TRY(kernel::initcall::self_test("battery", self_test()));

    const std::vector<Battery> batteries = read_all();
    const std::optional<bool> on_mains = ac_online();
    std::ranges::for_each(batteries, log_battery);
    log::serial("battery: AC adapter {}\n", optional_text(on_mains));

    if (const auto first = std::ranges::find_if(batteries, &Battery::present); first != batteries.end())
        detail.write("{} {}%, {}", first->name(), first->percent().value_or(0), first->state_word());
    else
        detail.write("no battery (AC powered)");
    return {};
}

} // namespace drivers::battery
