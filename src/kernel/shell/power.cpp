// The commands about batteries, power profiles and the backlight, and the two ways out.
#include "drivers/power/power.h"

#include "base/number.h"
#include "base/text.h"
#include "drivers/battery/battery.h"
#include "drivers/cpupower/cpupower.h"
#include "kernel/shell/commands.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

using namespace drivers;

void print_battery(const battery::Battery& battery) {
    if (!battery.present)
        return log::print("{}: not inserted\n", battery.path);

    const auto percent = battery.percent();
    log::print("{}: {}% {}{}\n", battery.path, percent ? int64_t{*percent} : -1, battery.state_word(),
               battery.critical ? " (CRITICAL)" : "");
    log::print("  remaining {} / full {} / design {} {}\n", battery.remaining.value_or(0),
               battery.full_capacity.value_or(0), battery.design_capacity.value_or(0), battery.mwh ? "mWh" : "mAh");

    if (const auto minutes = battery.minutes_left())
        log::print("  {}h {:02}m {}\n", *minutes / 60, *minutes % 60, battery.charging ? "until full" : "left");
    if (!battery.model.empty() || !battery.oem.empty())
        log::print("  {} {} ({}) serial {}\n", battery.oem, battery.model, battery.kind, battery.serial);
}

void choose_profile(std::string_view word) {
    const auto profile = cpupower::parse_profile(word);
    if (!profile)
        print_usage("power");
    else if (cpupower::set_profile(*profile))
        log::print("profile: {}\n", *profile);
    else
        log::print("profile: {} (no HWP; frequency is managed by firmware)\n", *profile);
}

void print_power_status() {
    log::print("CPU:        {} ({})\n", cpupower::PROFILE.load(),
               cpupower::has_hwp() ? "Intel HWP" : "firmware managed");

    if (const auto degrees = cpupower::temperature())
        log::print("temperature: {} C\n", *degrees);
    else
        log::print("temperature: no sensor\n");

    if (const auto batteries = battery::read_all(); !batteries.empty())
        log::print("battery:    {}% {}\n", batteries[0].percent().value_or(0), batteries[0].state_word());
    else
        log::print("battery:    none (AC powered)\n");

    if (const auto open = power::lid_open())
        log::print("lid:        {}\n", *open ? "open" : "closed");
    else
        log::print("lid:        none\n");

    if (power::has_backlight())
        log::print("brightness: {}%\n", power::BRIGHTNESS.load());
    else
        log::print("brightness: no ACPI backlight control\n");
}

} // namespace

void cmd_battery(std::string_view) {
    const auto batteries = battery::read_all();
    if (batteries.empty())
        log::print("No battery found.\n");
    for (const battery::Battery& battery : batteries)
        print_battery(battery);

    if (const auto online = battery::ac_online(); !online)
        log::print("AC adapter: not described by firmware\n");
    else if (*online)
        log::print("AC adapter: online\n");
    else
        log::print("AC adapter: offline\n");
}

void cmd_power(std::string_view arguments) {
    const auto words = base::words(arguments);
    if (words.empty())
        print_power_status();
    else if (words[0] == "profile")
        choose_profile(words.size() > 1 ? words[1] : "");
    else
        print_usage("power");
}

void cmd_brightness(std::string_view percent) {
    constexpr uint32_t FULL = 100;

    const auto wanted = base::parse<uint32_t>(percent);
    if ((!wanted && !percent.empty()) || (wanted && *wanted > FULL))
        return print_usage("brightness");
    if (wanted ? power::set_brightness(*wanted) : power::has_backlight())
        log::print("brightness: {}%\n", power::BRIGHTNESS.load());
    else
        log::print("brightness: no ACPI backlight control on this machine\n");
}

void cmd_reboot(std::string_view) {
    power::reboot();
}

void cmd_shutdown(std::string_view) {
    power::shutdown();
}

} // namespace kernel::shell
