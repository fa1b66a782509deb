// Scenarios for tests/system/test_power.py.
#include "drivers/power/power.h"

#include "aml/aml.h"
#include "base/number.h"
#include "drivers/acpi.h"
#include "drivers/battery/battery.h"
#include "drivers/pci.h"
#include "log/log.h"
#include "memory/heap.h"
#include "sched/wait.h"
#include "tests/kernel/scenario.h"

namespace {

using namespace drivers;

// QEMU's educational device, which interrupts on request.
constexpr uint16_t EDU_DEVICE_ID = 0x11E8;
constexpr Register<uint32_t> EDU_PENDING{0x24};
constexpr Register<uint32_t> EDU_RAISE{0x60};
constexpr Register<uint32_t> EDU_ACKNOWLEDGE{0x64};

constexpr uint64_t PATIENCE_MS = 30'000;

constinit Window EDU;
constinit std::atomic<bool> INTERRUPTED{false};
constinit sched::wait::WaitQueue INTERRUPT_WAITERS;

void on_edu_interrupt() {
    if (const uint32_t pending = EDU.read(EDU_PENDING)) {
        EDU.write(EDU_ACKNOWLEDGE, pending);
        INTERRUPTED = true;
        INTERRUPT_WAITERS.wake_all();
    }
}

} // namespace

SCENARIO(aml_evaluate) {
    const auto value = aml::evaluate(*aml::Administrator::of_caller(), arguments[0]);
    log::serial("{} = {}\n", arguments[0], value ? aml::debug_text(*value) : aml::debug_text(value.error()));
}

SCENARIO(locate_dsdt) {
    const auto tables = acpi::with([](const acpi::Acpi& found) { return found.tables; });
    for (const acpi::Table& table : *tables) {
        if (table.name() == "DSDT")
            log::serial("DSDT at {} length {}\n", table.physical, table.length);
    }
}

SCENARIO(interrupt_pins) {
    const auto devices = *pci::DEVICES.lock();
    for (const pci::Device& device : devices) {
        if (device.device_id != EDU_DEVICE_ID)
            continue;
        device.enable();
        EDU = *device.map_bar(0, 0x100);
        INTERRUPTED = false;
        CHECK(device.enable_interrupt(on_edu_interrupt));
        EDU.write(EDU_RAISE, 1);
        CHECK(INTERRUPT_WAITERS.wait_timeout(PATIENCE_MS, [] { return INTERRUPTED.load(); }));
    }
}

SCENARIO(reboot) {
    power::reboot();
}

SCENARIO(reboot_after_crash) {
    const auto heap = memory::heap::ALLOCATOR.lock();
    power::reboot_after_crash();
}

SCENARIO(shutdown) {
    power::shutdown();
}

SCENARIO(power_actions) {
    power::LID_ACTION = power::LidAction{*base::parse<uint8_t>(arguments[0])};
    power::POWER_BUTTON_ACTION = power::ButtonAction{*base::parse<uint8_t>(arguments[1])};
}

// Sets the register in which an AMD family 10h processor reports its temperature.
SCENARIO(heat_to) {
    pci::write_config(0, 0x18, 3, 0xA4, *base::parse<uint32_t>(arguments[0]) << 24);
}

SCENARIO(set_brightness) {
    for (const std::string_view percent : arguments)
        CHECK(power::set_brightness(*base::parse<uint32_t>(percent)));
}

SCENARIO(await_mains) {
    while (battery::ac_online() != true)
        sched::sleep_ms(20);
    const battery::Battery first = battery::read_all().at(0);
    CHECK(first.charging && first.minutes_left() == 40);
}

SCENARIO(polling_keeps_the_heap_flat) {
    constexpr int POLLS = 300;
    constexpr size_t OTHER_THREADS_BYTES = 16 << 10; // one node lost in each poll would be several times this

    const size_t before = memory::heap::used_bytes();
    for (int poll = 0; poll < POLLS; ++poll)
        CHECK(power::lid_open() == true && battery::read_all().at(0).percent() == 75);
    CHECK(memory::heap::used_bytes() < before + OTHER_THREADS_BYTES);
}
