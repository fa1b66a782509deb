// The two ways out. Each is a ladder: a step that works never returns, and one that does not leads to the next.
#include "drivers/power/shutdown.h"

#include "aml/aml.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "drivers/acpi.h"
#include "drivers/power/efi_reset.h"
#include "drivers/power/power.h"
#include "fs/freeze.h"
#include "log/log.h"
#include "memory/paging.h"
#include "storage/nvme/nvme.h"

namespace drivers::power {
namespace {

using namespace arch::x86_64;

constexpr uint8_t SOFT_OFF = 5;
constexpr int SLEEP_TYPE_SHIFT = 10;
constexpr uint16_t SLEEP_ENABLE = 1 << 13;
constexpr uint32_t POWER_OFF_SPINS = 10'000'000;
constexpr uint16_t EMULATOR_POWER_PORTS[] = {0x604, 0xB004};

constexpr uint16_t RESET_CONTROL_PORT = 0xCF9;
constexpr uint8_t SYSTEM_RESET = 1 << 1;
constexpr uint8_t RESET_CPU = 1 << 2; // its rising edge starts the reset

constexpr uint16_t KEYBOARD_CONTROLLER_PORT = 0x64;
constexpr uint8_t KEYBOARD_INPUT_FULL = 1 << 1;
constexpr uint8_t PULSE_RESET_LINE = 0xFE;
constexpr uint32_t KEYBOARD_READY_READS = 100'000;

constexpr uint64_t RESET_SETUP_US = 1'000;
constexpr uint64_t RESET_WAIT_US = 100'000;
constexpr uint64_t CRASH_LOCK_WAIT_NS = 100 * tsc::NS_PER_MS;

void enter_soft_off(const acpi::Fadt& fadt, acpi::SleepType type) {
    if (fadt.pm1a_control != 0)
        port::outw(fadt.pm1a_control, type.a << SLEEP_TYPE_SHIFT | SLEEP_ENABLE);
    if (fadt.pm1b_control != 0)
        port::outw(fadt.pm1b_control, type.b << SLEEP_TYPE_SHIFT | SLEEP_ENABLE);

    for (uint32_t spin = 0; spin < POWER_OFF_SPINS; ++spin)
        cpu::pause();
    log::serial("power: ACPI S5 did not power off\n");
}

// Gets a reset register in memory ready for `write_reset_register`, while mapping is still possible.
void map_reset_register(const acpi::Fadt& fadt) {
    if (fadt.reset_register && fadt.reset_register->space == acpi::GenericAddress::SYSTEM_MEMORY)
        std::ignore = memory::paging::map_physical(fadt.reset_register->address, 1, memory::paging::CACHE_DISABLE);
}

void write_reset_register(const acpi::Fadt& fadt) {
    if (!fadt.reset_register)
        return;

    const auto [space, address] = *fadt.reset_register;
    if (space == acpi::GenericAddress::SYSTEM_IO)
        port::outb(address, fadt.reset_value);
    else if (space == acpi::GenericAddress::SYSTEM_MEMORY &&
             memory::paging::translate_in(memory::paging::KERNEL_ROOT, memory::HHDM_OFFSET + address) == address)
        *memory::direct_map<volatile uint8_t>(address) = fadt.reset_value;
    else
        return;
    tsc::busy_wait_us(RESET_WAIT_US);
}

void reset_through_chipset() {
    port::outb(RESET_CONTROL_PORT, SYSTEM_RESET);
    tsc::busy_wait_us(RESET_SETUP_US);
    port::outb(RESET_CONTROL_PORT, SYSTEM_RESET | RESET_CPU);
    tsc::busy_wait_us(RESET_WAIT_US);
}

void reset_through_keyboard_controller() {
    for (uint32_t reads = 0; reads < KEYBOARD_READY_READS; ++reads) {
        if (!(port::inb(KEYBOARD_CONTROLLER_PORT) & KEYBOARD_INPUT_FULL))
            break;
    }
    port::outb(KEYBOARD_CONTROLLER_PORT, PULSE_RESET_LINE);
    tsc::busy_wait_us(RESET_WAIT_US);
}

// An exception that finds no interrupt table resets the processor.
[[noreturn]] void triple_fault() {
    static constexpr uint8_t EMPTY_TABLE[10] = {};
    asm volatile("lidt %0; int3" : : "m"(EMPTY_TABLE));
    cpu::halt_forever();
}

[[noreturn]] void reset(const std::optional<acpi::Fadt>& fadt, const std::optional<EfiReset>& efi) {
    interrupts::disable();
    if (fadt)
        write_reset_register(*fadt);
    if (efi)
        efi->call(EfiReset::Type::Cold);
    reset_through_chipset();
    reset_through_keyboard_controller();
    triple_fault();
}

} // namespace

std::optional<acpi::SleepType> soft_off_sleep_type() {
    if (const auto type = aml::sleep_type(SOFT_OFF))
        return acpi::SleepType{type->a, type->b};
    return acpi::with([](const acpi::Acpi& tables) { return tables.s5; }).value_or(std::nullopt);
}

void shutdown() {
    log::serial("power: shutting down\n");
    fs::freeze();
    storage::nvme::shutdown();

    const auto sleep_type = soft_off_sleep_type();
    if (sleep_type)
        aml::prepare_to_sleep(SOFT_OFF);
    const auto fadt = acpi::fadt();
    const auto efi = EfiReset::prepare();

    interrupts::disable();
    if (sleep_type && fadt)
        enter_soft_off(*fadt, *sleep_type);
    if (efi)
        efi->call(EfiReset::Type::Shutdown);
    for (const uint16_t power_port : EMULATOR_POWER_PORTS)
        port::outw(power_port, SLEEP_ENABLE);

    log::emergency("\nIt is now safe to turn off your computer.\n");
    cpu::halt_forever();
}

void reboot() {
    log::serial("power: rebooting\n");
    fs::freeze();
    storage::nvme::shutdown();

    const auto fadt = acpi::fadt();
    if (fadt)
        map_reset_register(*fadt);
    reset(fadt, EfiReset::prepare());
}

void reboot_after_crash() {
    log::emergency("power: rebooting\n");
    storage::nvme::shutdown_after_crash();

    std::optional<acpi::Fadt> fadt;
    if (const auto tables = acpi::ACPI.try_lock_for(CRASH_LOCK_WAIT_NS); tables && **tables)
        fadt = (**tables)->fadt;
    // UEFI is left out: its page table would have to be allocated.
    reset(fadt, std::nullopt);
}

} // namespace drivers::power
