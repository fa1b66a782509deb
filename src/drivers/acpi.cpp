// Reading the ACPI tables out of the machine's memory.
#include "drivers/acpi.h"

#include "arch/x86_64/port.h"
#include "boot/boot.h"
#include "drivers/ec/ec.h"
#include "log/log.h"
#include "memory/paging.h"

namespace drivers::acpi {

constinit sync::SpinLock<std::optional<Acpi>> ACPI;

namespace {

std::optional<std::span<const uint8_t>> map(uint64_t address, size_t length) {
    if (!memory::paging::map_physical(address, length, 0))
        return std::nullopt;
    return std::span{memory::direct_map(address), length};
}

// Some firmware keeps the power button and the sleep registers to itself until it is asked to hand them over.
void enter_acpi_mode(const Fadt& fadt) {
    namespace port = arch::x86_64::port;
    constexpr uint16_t SCI_ENABLED = 1 << 0;
    constexpr uint32_t PATIENCE_US = 3'000'000; // counted in port accesses: no clock is running yet

    const auto in_acpi_mode = [&] { return port::inw(fadt.pm1a_control) & SCI_ENABLED; };
    if ((fadt.flags & Fadt::HW_REDUCED_ACPI) || fadt.smi_command == 0 || fadt.acpi_enable == 0 ||
        fadt.pm1a_control == 0 || in_acpi_mode())
        return;

    port::outb(fadt.smi_command, fadt.acpi_enable);
    for (uint32_t waited = 0; waited < PATIENCE_US && !in_acpi_mode(); ++waited) {
    }
    if (!in_acpi_mode())
        log::serial("acpi: the firmware did not enter ACPI mode\n");
}

} // namespace

std::optional<Fadt> fadt() {
    return ACPI.lock()->and_then(&Acpi::fadt);
}

std::optional<Madt> madt() {
    return ACPI.lock()->and_then(&Acpi::madt);
}

// A machine without tables still boots, on one processor and the 8259 pair.
kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    auto acpi = boot::RSDP ? parse(*boot::RSDP, map) : std::nullopt;
    if (!acpi) {
        detail.write("none found");
        return {};
    }

    if (acpi->fadt)
        enter_acpi_mode(*acpi->fadt);
    if (acpi->ec)
        ec::configure(acpi->ec->data, acpi->ec->command);

    detail.write("revision {}, OEM '{}', {} tables{}", acpi->revision, oem_text(acpi->oem_id), acpi->tables.size(),
                 acpi->fadt ? "" : ", no FADT");
    *ACPI.lock() = std::move(acpi);
    return {};
}

} // namespace drivers::acpi
