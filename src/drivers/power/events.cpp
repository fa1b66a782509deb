// The start of power management, and the thread "acpid", which alone handles its events. The power button is the one
// event that interrupts; the embedded controller, the lid and the temperature are polled.
#include <algorithm>

#include "aml/aml.h"
#include "arch/x86_64/idt.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/port.h"
#include "base/try.h"
#include "boot/boot.h"
#include "drivers/acpi.h"
#include "drivers/backlight/backlight.h"
#include "drivers/cpupower/cpupower.h"
#include "drivers/ec/ec.h"
#include "drivers/power/power.h"
#include "drivers/power/shutdown.h"
#include "log/log.h"
#include "sched/wait.h"

namespace drivers::power {
namespace {

namespace port = arch::x86_64::port;

constexpr std::string_view EMBEDDED_CONTROLLER_ID = "PNP0C09";
constexpr std::string_view LID_ID = "PNP0C0D";

// In the PM1 status register, where writing a one clears a bit, and in the PM1 enable register.
constexpr uint16_t POWER_BUTTON_EVENT = 1 << 8;

constexpr uint64_t EC_POLL_MS = 50;
constexpr uint64_t SENSOR_POLL_MS = 1000;
constexpr int EC_EVENTS_PER_POLL = 8;
constexpr int32_t CRITICAL_CELSIUS = 100;

constexpr uint64_t NOTIFY_BRIGHTNESS_UP = 0x86;
constexpr uint64_t NOTIFY_BRIGHTNESS_DOWN = 0x87;
constexpr int BRIGHTNESS_STEP = 10;
constexpr int DIMMEST_BY_KEY = 5; // the keys never make the screen go dark

constinit std::atomic<uint16_t> PM1_EVENT{0};
constinit std::atomic<bool> POWER_BUTTON{false};
constinit sched::wait::WaitQueue EVENTS;

std::optional<aml::NodeIndex> first_device(std::string_view id) {
    const auto devices = aml::find_devices(id);
    return devices.empty() ? std::nullopt : std::optional{devices.front()};
}

void on_sci() {
    const uint16_t status_port = PM1_EVENT;
    if (status_port == 0 || !(port::inw(status_port) & POWER_BUTTON_EVENT))
        return;
    port::outw(status_port, POWER_BUTTON_EVENT);
    POWER_BUTTON = true;
    EVENTS.wake_all();
}

// Leaves the power button as the only source of the SCI. False when the machine has no such fixed hardware.
bool arm_power_button(const acpi::Fadt& fadt) {
    if (fadt.pm1a_event == 0 || (fadt.flags & acpi::Fadt::HW_REDUCED_ACPI) || fadt.pm1_event_length < 4 ||
        fadt.sci_interrupt == 0)
        return false;

    // In both blocks the status registers fill the first half and the enable registers the second.
    const unsigned gpe_registers = fadt.gpe0 != 0 ? fadt.gpe0_length / 2 : 0;
    for (unsigned i = 0; i < gpe_registers; ++i) {
        port::outb(fadt.gpe0 + gpe_registers + i, 0x00);
        port::outb(fadt.gpe0 + i, 0xFF);
    }
    port::outw(fadt.pm1a_event, 0xFFFF);
    port::outw(fadt.pm1a_event + fadt.pm1_event_length / 2, POWER_BUTTON_EVENT);

    PM1_EVENT = fadt.pm1a_event;
    if (fadt.sci_interrupt <= UINT8_MAX)
        arch::x86_64::idt::register_irq(fadt.sci_interrupt, on_sci);
    return true;
}

void run_ec_queries(aml::NodeIndex controller) {
    for (int handled = 0; handled < EC_EVENTS_PER_POLL; ++handled) {
        const auto event = ec::query();
        if (!event)
            return;
        aml::evaluate_child(controller, base::format("_Q{:02X}", *event));
    }
}

void step_brightness(int step) {
    if (!has_backlight())
        return;
    const int percent = std::clamp(static_cast<int>(BRIGHTNESS) + step, DIMMEST_BY_KEY, 100);
    set_brightness(percent);
    log::serial("power: brightness {}%\n", percent);
}

void handle_notifications() {
    for (const aml::Notification& notification : aml::take_notifications()) {
        if (notification.value == NOTIFY_BRIGHTNESS_UP)
            step_brightness(+BRIGHTNESS_STEP);
        else if (notification.value == NOTIFY_BRIGHTNESS_DOWN)
            step_brightness(-BRIGHTNESS_STEP);
    }
}

void handle_power_button() {
    if (!POWER_BUTTON.exchange(false))
        return;
    log::serial("power: power button pressed\n");
    if (POWER_BUTTON_ACTION == ButtonAction::ShutDown)
        shutdown();
}

void guard_temperature() {
    const auto degrees = cpupower::temperature();
    if (!degrees || *degrees < CRITICAL_CELSIUS)
        return;
    log::serial("power: CPU at {} C, shutting down to protect the hardware\n", *degrees);
    shutdown();
}

// Acts when the lid moves. It is taken to start open, so one that is closed at boot counts as just closed.
class LidWatch {
public:
    void check() {
        const auto open = exists_ ? lid_open() : std::nullopt;
        if (!open || *open == was_open_)
            return;
        was_open_ = *open;
        if (*open)
            on_opened();
        else
            on_closed();
    }

private:
    void on_closed() {
        log::serial("power: lid closed\n");
        const LidAction action = LID_ACTION;
        if (action == LidAction::ShutDown)
            shutdown();
        if (action == LidAction::BacklightOff) {
            saved_brightness_ = BRIGHTNESS;
            set_brightness(0);
        }
    }

    void on_opened() {
        log::serial("power: lid opened\n");
        if (LID_ACTION == LidAction::BacklightOff)
            set_brightness(saved_brightness_);
    }

    // A lid whose _LID is slow to answer once is still watched.
    const bool exists_ = first_device(LID_ID).has_value();
    bool was_open_ = true;
    uint32_t saved_brightness_ = BRIGHTNESS;
};

[[noreturn]] void acpid() {
    LidWatch lid;
    const auto controller = boot::has_flag("noec") ? std::nullopt : first_device(EMBEDDED_CONTROLLER_ID);
    const uint64_t period_ms = controller && ec::is_configured() ? EC_POLL_MS : SENSOR_POLL_MS;

    for (uint64_t next_sensor_poll = 0;;) {
        EVENTS.wait_timeout(period_ms, [] { return POWER_BUTTON.load(); });
        if (controller)
            run_ec_queries(*controller);
        handle_notifications();
        handle_power_button();

        const uint64_t now = arch::x86_64::pit::uptime_ms();
        if (now < next_sensor_poll && !POWER_BUTTON)
            continue;
        lid.check();
        next_sensor_poll = now + SENSOR_POLL_MS;
        guard_temperature();
    }
}

} // namespace

constinit std::atomic<LidAction> LID_ACTION{LidAction::BacklightOff};
constinit std::atomic<ButtonAction> POWER_BUTTON_ACTION{ButtonAction::ShutDown};

std::optional<bool> lid_open() {
    const aml::NodeIndex lid = TRY(first_device(LID_ID));
    return TRY(aml::integer_from(aml::evaluate_child(lid, "_LID"))) != 0;
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const auto fadt = acpi::fadt();
    const bool has_power_button = fadt && arm_power_button(*fadt);
    if (!sched::spawn_detached("acpid", acpid))
        return std::unexpected("could not start acpid");

    detail.write("shutdown: {}, reboot: {}{}", soft_off_sleep_type() ? "ACPI S5" : "fallback",
                 fadt && fadt->reset_register ? "ACPI reset" : "CF9/8042", boot::EFI_SYSTEM_TABLE ? " + UEFI" : "");
    if (has_power_button)
        detail.write(", power button");
    if (first_device(LID_ID))
        detail.write(", lid");

    if (const auto name = drivers::backlight::probe()) {
        BRIGHTNESS = drivers::backlight::get().value_or(100);
        detail.write(", backlight ({})", *name);
    } else if (backlight()) {
        detail.write(", backlight (ACPI)");
    }
    return {};
}

} // namespace drivers::power
