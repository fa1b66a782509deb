// The firmware's ACPI tables, found and parsed once at boot. `ACPI` guards the result.
#pragma once

#include <optional>
#include <utility>

#include "drivers/acpi_tables.h"
#include "kernel/initcall.h"
#include "sync/spin_lock.h"

namespace drivers::acpi {

extern sync::SpinLock<std::optional<Acpi>> ACPI; // empty when the firmware has no tables

// Runs `callback` on the tables under their spin lock and gives its result; nothing when there are no tables.
//     const auto tables = acpi::with(acpi::aml_tables);
template <typename Callback>
auto with(Callback&& callback) -> std::optional<decltype(callback(std::declval<const Acpi&>()))> {
    const auto acpi = ACPI.lock();
    if (!*acpi)
        return std::nullopt;
    return callback(std::as_const(**acpi));
}

// Copies of the two parsed tables.
std::optional<Fadt> fadt();
std::optional<Madt> madt();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::acpi
