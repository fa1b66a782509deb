// The layouts of the root pointer, the root table, the FADT, the MADT and the ECDT.
#include "drivers/acpi_tables.h"

#include <algorithm>
#include <numeric>

#include "base/bytes.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "log/log.h"

namespace drivers::acpi {
namespace {

using base::Bytes;

constexpr size_t HEADER_SIZE = 36;
constexpr size_t MAX_TABLE_SIZE = 16 * 1024 * 1024;
constexpr size_t MAX_TABLES = 256;

// Tables have grown with each revision, so a field past the end reads as 0, which everywhere means "absent".
template <std::integral T>
T field(Bytes table, size_t offset) {
    const auto bytes = base::slice(table, offset, sizeof(T));
    return bytes ? base::load_le<T>(*bytes) : 0;
}

template <size_t SIZE>
std::array<char, SIZE> text_field(Bytes bytes, size_t offset) {
    std::array<char, SIZE> text;
    std::ranges::copy(bytes.subspan(offset, SIZE), text.begin());
    return text;
}

std::optional<GenericAddress> address_field(Bytes table, size_t offset) {
    const GenericAddress value{field<uint8_t>(table, offset), field<uint64_t>(table, offset + 4)};
    return value.address != 0 ? std::optional{value} : std::nullopt;
}

std::optional<uint16_t> port_field(Bytes table, size_t offset) {
    const GenericAddress value = TRY(address_field(table, offset));
    if (value.space != GenericAddress::SYSTEM_IO || value.address > UINT16_MAX)
        return std::nullopt;
    return value.address;
}

bool checksum_holds(Bytes bytes) {
    return uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u)) == 0;
}

std::optional<Table> read_table(uint64_t address, const PhysicalMemory& memory) {
    if (address == 0)
        return std::nullopt;

    const auto length = field<uint32_t>(TRY(memory(address, HEADER_SIZE)), 4);
    if (length < HEADER_SIZE || length > MAX_TABLE_SIZE)
        return std::nullopt;

    // Firmware that patches a table and forgets its checksum is common, and the table is usable all the same.
    const Bytes bytes = TRY(memory(address, length));
    if (!checksum_holds(bytes))
        log::serial("acpi: wrong checksum in the table at {:#x}\n", address);
    return Table{text_field<4>(bytes, 0), bytes[8], length, text_field<6>(bytes, 10), address, bytes};
}

Fadt parse_fadt(Bytes table) {
    constexpr uint32_t RESET_REGISTER_SUPPORTED = 1 << 10;

    // Each block has a 32-bit field and, since ACPI 2, a generic address that stands in for it.
    const auto block = [&](size_t legacy, size_t extended) -> uint32_t {
        const auto port = field<uint32_t>(table, legacy);
        return port != 0 ? port : port_field(table, extended).value_or(0);
    };

    const auto flags = field<uint32_t>(table, 112);
    const auto wide_dsdt = field<uint64_t>(table, 140);
    return {
        .preferred_profile = field<uint8_t>(table, 45),
        .sci_interrupt = field<uint16_t>(table, 46),
        .smi_command = field<uint32_t>(table, 48),
        .acpi_enable = field<uint8_t>(table, 52),
        .pm1a_event = block(56, 148),
        .pm1b_event = block(60, 160),
        .pm1a_control = block(64, 172),
        .pm1b_control = block(68, 184),
        .pm_timer = block(76, 208),
        .gpe0 = block(80, 220),
        .pm1_event_length = field<uint8_t>(table, 88),
        .gpe0_length = field<uint8_t>(table, 92),
        .century_register = field<uint8_t>(table, 108),
        .boot_architecture = field<uint16_t>(table, 109),
        .flags = flags,
        .reset_register = flags & RESET_REGISTER_SUPPORTED ? address_field(table, 116) : std::nullopt,
        .reset_value = field<uint8_t>(table, 128),
        .dsdt = wide_dsdt != 0 ? wide_dsdt : field<uint32_t>(table, 40),
    };
}

InterruptOverride parse_override(Bytes entry) {
    // Two bits each: 0 follows the bus, 1 is high or edge, 3 is low or level.
    const auto choice = [](uint8_t bits) { return bits == 0 ? std::nullopt : std::optional{bits == 3}; };

    const auto flags = field<uint16_t>(entry, 8);
    return {field<uint8_t>(entry, 3), field<uint32_t>(entry, 4), choice(flags >> 2 & 3), choice(flags & 3)};
}

Madt parse_madt(Bytes table) {
    enum Kind : uint8_t { LOCAL_APIC = 0, IO_APIC = 1, OVERRIDE = 2, WIDE_APIC_ADDRESS = 5, LOCAL_X2APIC = 9 };
    constexpr size_t FIRST_ENTRY = 44;
    constexpr size_t SHORTEST_ENTRY = 2;

    Madt madt{field<uint32_t>(table, 36), (field<uint32_t>(table, 40) & 1) != 0};
    for (size_t offset = FIRST_ENTRY;;) {
        const auto entry = base::slice(table, offset, field<uint8_t>(table, offset + 1));
        if (!entry || entry->size() < SHORTEST_ENTRY)
            return madt;
        offset += entry->size();

        switch (entry->front()) {
        case LOCAL_APIC: madt.local_apic_count += field<uint32_t>(*entry, 4) & 1; break;
        case LOCAL_X2APIC: madt.local_apic_count += field<uint32_t>(*entry, 8) & 1; break;
        case IO_APIC: madt.io_apics.push_back({field<uint32_t>(*entry, 4), field<uint32_t>(*entry, 8)}); break;
        case OVERRIDE: madt.overrides.push_back(parse_override(*entry)); break;
        case WIDE_APIC_ADDRESS: madt.local_apic_address = field<uint64_t>(*entry, 4); break;
        }
    }
}

std::optional<EcPorts> parse_ecdt(Bytes table) {
    return EcPorts{.data = TRY(port_field(table, 48)), .command = TRY(port_field(table, 36))};
}

std::optional<uint8_t> read_aml_constant(base::Reader& aml) {
    constexpr uint8_t ONE = 0x01;
    constexpr uint8_t BYTE_PREFIX = 0x0A;
    constexpr uint8_t WORD_PREFIX = 0x0B;

    const uint8_t opcode = TRY(aml.u8());
    if (opcode == BYTE_PREFIX)
        return aml.u8();
    if (opcode == WORD_PREFIX)
        return TRY(aml.le<uint16_t>());
    return opcode <= ONE ? std::optional{opcode} : std::nullopt;
}

// Finds `Name (_S5, Package () { a, b, ... })` without interpreting anything.
std::optional<SleepType> scan_for_s5(Bytes dsdt) {
    constexpr std::string_view NAME_AND_PACKAGE = "_S5_\x12";

    const size_t found = base::as_text(dsdt).find(NAME_AND_PACKAGE, HEADER_SIZE);
    if (found == std::string_view::npos)
        return std::nullopt;

    base::Reader aml{dsdt.subspan(found + NAME_AND_PACKAGE.size())};
    const uint8_t further_length_bytes = TRY(aml.u8()) >> 6;
    TRY(aml.take(further_length_bytes + 1)); // and the count of elements

    const uint8_t first = TRY(read_aml_constant(aml));
    return SleepType{first, read_aml_constant(aml).value_or(0)};
}

bool has_table(const Acpi& acpi, std::string_view name) {
    return std::ranges::contains(acpi.tables, name, &Table::name);
}

void add_table(Acpi& acpi, uint64_t address, const PhysicalMemory& memory) {
    const auto table = read_table(address, memory);
    if (!table || std::ranges::contains(acpi.tables, address, &Table::physical))
        return;

    const bool first_of_its_kind = !has_table(acpi, table->name());
    acpi.tables.push_back(*table);
    if (!first_of_its_kind)
        return;

    if (table->name() == "FACP") {
        acpi.fadt = parse_fadt(table->bytes);
        add_table(acpi, acpi.fadt->dsdt, memory);
    } else if (table->name() == "DSDT") {
        acpi.s5 = scan_for_s5(table->bytes);
    } else if (table->name() == "APIC") {
        acpi.madt = parse_madt(table->bytes);
    } else if (table->name() == "ECDT") {
        acpi.ec = parse_ecdt(table->bytes);
    }
}

// `Address` is the width of the entries: 64 bits in an XSDT, 32 in an RSDT.
template <std::integral Address>
bool add_tables_of_root(Acpi& acpi, uint64_t address, std::string_view name, const PhysicalMemory& memory) {
    const auto root = read_table(address, memory);
    if (!root || root->name() != name)
        return false;

    base::Reader entries{root->bytes.subspan(HEADER_SIZE)};
    for (size_t count = 0; count < MAX_TABLES && entries.remaining() >= sizeof(Address); ++count)
        add_table(acpi, *entries.le<Address>(), memory);
    return true;
}

} // namespace

std::string oem_text(const OemId& id) {
    const std::string_view text{id.data(), id.size()};
    return base::utf8::is_valid(text) ? base::printable(base::trim_end(text, {" \0", 2})) : std::string{};
}

std::vector<AmlTable> aml_tables(const Acpi& acpi) {
    std::vector<AmlTable> found;
    for (const std::string_view signature : {"DSDT", "SSDT"}) {
        for (const Table& table : acpi.tables) {
            if (table.name() == signature)
                found.push_back({table.revision, signature, table.bytes.subspan(HEADER_SIZE)});
        }
    }
    return found;
}

std::optional<Acpi> parse(uint64_t rsdp, const PhysicalMemory& memory) {
    constexpr size_t FIRST_REVISION_SIZE = 20;
    constexpr size_t EXTENDED_SIZE = 36;

    const Bytes pointer = TRY(memory(rsdp, FIRST_REVISION_SIZE));
    if (!base::as_text(pointer).starts_with("RSD PTR ") || !checksum_holds(pointer))
        return std::nullopt;

    Acpi acpi{pointer[15], text_field<6>(pointer, 9)};
    const uint64_t xsdt = acpi.revision >= 2 ? field<uint64_t>(TRY(memory(rsdp, EXTENDED_SIZE)), 24) : 0;
    if (!add_tables_of_root<uint64_t>(acpi, xsdt, "XSDT", memory) &&
        !add_tables_of_root<uint32_t>(acpi, field<uint32_t>(pointer, 16), "RSDT", memory))
        return std::nullopt;
    return acpi;
}

} // namespace drivers::acpi
