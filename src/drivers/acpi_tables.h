// Finding and parsing the static ACPI tables. Physical memory is handed in, so this also runs on the host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drivers::acpi {

using OemId = std::array<char, 6>;

// Without trailing blanks and with control characters escaped; empty when it is not UTF-8.
std::string oem_text(const OemId& id);

struct Table {
    std::array<char, 4> signature;
    uint8_t revision;
    uint32_t length;
    OemId oem_id;
    uint64_t physical;
    std::span<const uint8_t> bytes; // with the header; mapped for good

    std::string_view name() const { return {signature.data(), signature.size()}; }
    std::string oem_str() const { return oem_text(oem_id); }
};

struct GenericAddress {
    static constexpr uint8_t SYSTEM_MEMORY = 0;
    static constexpr uint8_t SYSTEM_IO = 1;
    static constexpr uint8_t PCI_CONFIG = 2;

    uint8_t space;
    uint64_t address;
};

// The fixed hardware description. A port of 0 means that the block does not exist.
struct Fadt {
    static constexpr uint32_t HW_REDUCED_ACPI = 1 << 20;

    uint8_t preferred_profile;
    uint16_t sci_interrupt;
    uint32_t smi_command;
    uint8_t acpi_enable;
    uint32_t pm1a_event, pm1b_event;
    uint32_t pm1a_control, pm1b_control;
    uint32_t pm_timer;
    uint32_t gpe0;
    uint8_t pm1_event_length;
    uint8_t gpe0_length;
    uint8_t century_register; // of the CMOS clock; 0 when it has none
    uint16_t boot_architecture;
    uint32_t flags;
    std::optional<GenericAddress> reset_register;
    uint8_t reset_value;
    uint64_t dsdt;
};

struct IoApic {
    uint32_t address;
    uint32_t first_gsi;
};

// An ISA line that is wired to another I/O APIC input or signals in another way. Empty fields follow the bus.
struct InterruptOverride {
    uint8_t line;
    uint32_t gsi;
    std::optional<bool> level_triggered;
    std::optional<bool> active_low;
};

struct Madt {
    uint64_t local_apic_address;
    bool pc_at_compatible;
    uint32_t local_apic_count;
    std::vector<IoApic> io_apics;
    std::vector<InterruptOverride> overrides;
};

struct SleepType {
    uint8_t a, b;
};

struct EcPorts {
    uint16_t data, command;
};

struct Acpi {
    uint8_t revision;
    OemId oem_id;
    std::vector<Table> tables; // in root-table order, the DSDT after the FADT
    std::optional<Fadt> fadt;
    std::optional<Madt> madt;
    std::optional<SleepType> s5; // from a scan of the DSDT's bytes, for when the AML interpreter cannot tell
    std::optional<EcPorts> ec;   // from the ECDT
};

struct AmlTable {
    uint8_t revision;
    std::string_view signature;
    std::span<const uint8_t> body;
};

// Every DSDT, then every SSDT. The views stay valid for the life of the system.
std::vector<AmlTable> aml_tables(const Acpi& acpi);

// Gives `length` bytes of physical memory that stay readable, or nothing.
using PhysicalMemory = std::function<std::optional<std::span<const uint8_t>>(uint64_t address, size_t length)>;

// Nothing when there is no valid root pointer or root table at `rsdp`. A table that cannot be read is left out.
std::optional<Acpi> parse(uint64_t rsdp, const PhysicalMemory& memory);

} // namespace drivers::acpi
