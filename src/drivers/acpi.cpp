// Reading the ACPI tables out of the machine's memory.
#include "drivers/acpi.h"

#include "boot/boot.h"
#include "memory/paging.h"

namespace drivers::acpi {

constinit sync::SpinLock<std::optional<Acpi>> ACPI;

namespace {

std::optional<std::span<const uint8_t>> map(uint64_t address, size_t length) {
    if (!memory::paging::map_physical(address, length, 0))
        return std::nullopt;
    return std::span{memory::direct_map(address), length};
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

    detail.write("revision {}, OEM '{}', {} tables{}", acpi->revision, oem_text(acpi->oem_id), acpi->tables.size(),
                 acpi->fadt ? "" : ", no FADT");
    *ACPI.lock() = std::move(acpi);
    return {};
}

} // namespace drivers::acpi
