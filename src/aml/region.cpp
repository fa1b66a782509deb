// A field access is split into units of the field's access width, and each unit goes to its region's address space.
#include "aml/region.h"

#include <algorithm>
#include <ranges>

#include "aml/bits.h"
#include "aml/devices.h"
#include "base/try.h"

namespace aml::region {
namespace {

using interp::timeout;
using interp::type_error;
using value::FieldUnit;
using value::OperationRegion;
using value::RegionSpace;

constexpr uint64_t PCI_CONFIG_BYTES = 256;
constexpr uint8_t PCI_HEADER_TYPE_REGISTER = 0x0C; // bits 16-22
constexpr uint8_t PCI_BUS_NUMBERS_REGISTER = 0x18; // the secondary bus is in bits 8-15
constexpr uint32_t PCI_NO_FUNCTION = 0xFFFFFFFF;
constexpr PciLocation UNREACHABLE{.device = 0xFF};

// One access to one unit.
struct Access {
    uint64_t offset;
    size_t width;
    std::optional<uint64_t> written; // nothing for a read
};

// The access units that a field touches.
struct Units {
    explicit Units(const FieldUnit& field) : width(field.access_bytes) {
        const uint64_t unit_bits = 8 * width;
        first_byte = field.bit_offset / unit_bits * width;
        first_bit = field.bit_offset % unit_bits;
        size = ((first_bit + std::max<uint64_t>(field.bit_length, 1) - 1) / unit_bits + 1) * width;
        are_covered = first_bit == 0 && field.bit_length % unit_bits == 0;
    }

    size_t width;
    uint64_t first_byte; // of the first unit, in the region
    uint64_t first_bit;  // of the field, in the first unit
    uint64_t size;       // of all units, in bytes
    bool are_covered;    // the field leaves no bit of them out
};

std::optional<uint64_t> eval_in_scope(Interpreter& interpreter, NodeIndex node, NameSeg name) {
    return integer_from(child_value(interpreter, node, name));
}

PciLocation function_at(uint8_t bus, uint64_t adr) {
    return {.bus = bus, .device = static_cast<uint8_t>(adr >> 16), .function = static_cast<uint8_t>(adr)};
}

// The bus on which a function's children sit. Nothing when it is switched off or has not been given a bus.
std::optional<uint8_t> bus_behind(Platform& platform, PciLocation parent) {
    if (!parent.is_addressable())
        return std::nullopt;

    const uint32_t header = platform.read_pci(parent, PCI_HEADER_TYPE_REGISTER);
    if (header == PCI_NO_FUNCTION)
        return std::nullopt;
    if (const bool is_bridge = (header >> 16 & 0x7F) != 0; !is_bridge)
        return parent.bus;

    const auto secondary = static_cast<uint8_t>(platform.read_pci(parent, PCI_BUS_NUMBERS_REGISTER) >> 8);
    return secondary != 0 ? std::optional{secondary} : std::nullopt;
}

// Finds the function that a region belongs to: the nearest enclosing _ADR, on the bus reached from the host bridge's
// _BBN through the bridges in between.
PciLocation locate_function(Interpreter& interpreter, NodeIndex region) {
    const Namespace& names = interpreter.names;
    NodeIndex node = names[region].parent;
    std::optional<uint64_t> address = eval_in_scope(interpreter, node, "_ADR");
    while (!address && node != ROOT) {
        node = names[node].parent;
        address = eval_in_scope(interpreter, node, "_ADR");
    }

    uint8_t bus = 0;
    std::vector<uint64_t> bridges;
    for (const NodeIndex function = node; node != ROOT; node = names[node].parent) {
        if (const auto root_bus = eval_in_scope(interpreter, node, "_BBN")) {
            bus = static_cast<uint8_t>(*root_bus);
            break;
        }
        // A host bridge has an _ADR too, but unlike the bridges below it also a _HID.
        if (node == function || names.child(node, "_HID"))
            continue;
        if (const auto bridge = eval_in_scope(interpreter, node, "_ADR"))
            bridges.push_back(*bridge);
    }

    for (const uint64_t bridge : bridges | std::views::reverse) {
        const auto secondary = bus_behind(interpreter.platform, function_at(bus, bridge));
        if (!secondary)
            return UNREACHABLE;
        bus = *secondary;
    }
    return function_at(bus, address.value_or(0));
}

Result<uint64_t> access_memory(Platform& platform, uint64_t address, const Access& access) {
    if (access.written && !platform.write_memory(address, access.width, *access.written))
        return type_error("unmappable region");

    // After a write this pushes it out to the device.
    if (const auto value = platform.read_memory(address, access.width))
        return *value;
    return type_error("unmappable region");
}

uint64_t access_port(Platform& platform, uint16_t port, const Access& access) {
    const size_t width = std::min(access.width, sizeof(uint32_t));
    if (!access.written)
        return platform.read_port(port, width);
    platform.write_port(port, width, static_cast<uint32_t>(*access.written));
    return 0;
}

uint64_t access_pci(Platform& platform, PciLocation location, uint64_t address, const Access& access) {
    const uint32_t mask = access.width >= sizeof(uint32_t) ? UINT32_MAX : (1u << 8 * access.width) - 1;
    if (address >= PCI_CONFIG_BYTES || !location.is_addressable())
        return mask;

    const auto offset = static_cast<uint8_t>(address & ~3);
    const auto shift = 8 * (address & 3);
    const uint32_t dword = platform.read_pci(location, offset);
    if (access.written) {
        const uint32_t bits = static_cast<uint32_t>(*access.written) & mask;
        platform.write_pci(location, offset, (dword & ~(mask << shift)) | bits << shift);
    }
    return dword >> shift & mask;
}

Result<uint64_t> access_ec(Platform& platform, uint64_t address, const Access& access) {
    uint64_t value = 0;
    for (size_t i = 0; i < access.width; ++i) {
        const auto byte_address = static_cast<uint8_t>(address + i);
        if (access.written) {
            if (!platform.write_ec(byte_address, static_cast<uint8_t>(*access.written >> 8 * i)))
                return timeout();
        } else if (const auto byte = platform.read_ec(byte_address)) {
            value |= uint64_t{*byte} << 8 * i;
        } else {
            return timeout();
        }
    }
    return value;
}

uint64_t access_cmos(Platform& platform, uint8_t index, const Access& access) {
    if (!access.written)
        return platform.read_cmos(index);
    platform.write_cmos(index, static_cast<uint8_t>(*access.written));
    return 0;
}

// A copy of the region at `node`, with its PCI location known if it needs one.
Result<OperationRegion> prepare_region(Interpreter& interpreter, NodeIndex node) {
    const auto* declared = interpreter.names[node].object.get_if<OperationRegion>();
    if (!declared)
        return type_error("field does not refer to an OperationRegion");

    OperationRegion region = *declared;
    if (region.space() == RegionSpace::PciConfig && !region.pci_location) {
        region.pci_location = locate_function(interpreter, node);
        // An _ADR that ran out of time looks like a missing one; the wrong function is not remembered.
        TRY(interpreter.check_deadline());
        // Nor is a function that cannot be reached: the firmware may yet switch on the bridge in front of it.
        if (region.pci_location->is_addressable())
            interpreter.names[node].object = {region};
    }
    return region;
}

Result<uint64_t> region_access(Interpreter& interpreter, NodeIndex node, const Access& access) {
    const OperationRegion region = TRY(prepare_region(interpreter, node));
    const uint64_t end = access.offset + access.width;
    if ((region.length != 0 && end > region.length) || end - 1 > UINT64_MAX - region.offset)
        return type_error("field access beyond OperationRegion");

    interpreter.note_slow_work();
    Platform& platform = interpreter.platform;
    const uint64_t address = region.offset + access.offset;
    switch (region.space()) {
    case RegionSpace::SystemMemory: return access_memory(platform, address, access);
    case RegionSpace::SystemIo: return access_port(platform, static_cast<uint16_t>(address), access);
    case RegionSpace::PciConfig: return access_pci(platform, *region.pci_location, address, access);
    case RegionSpace::EmbeddedControl: return access_ec(platform, address, access);
    case RegionSpace::Cmos: return access_cmos(platform, static_cast<uint8_t>(address), access);
    case RegionSpace::SmBus:
    case RegionSpace::Other: break;
    }
    interpreter.log("aml: unsupported region space {} access", region.space_id);
    return 0;
}

std::optional<FieldUnit> field_at(const Interpreter& interpreter, NodeIndex node) {
    const auto* field = interpreter.names[node].object.get_if<FieldUnit>();
    return field ? std::optional{*field} : std::nullopt;
}

Result<uint64_t> indexed_access(Interpreter& interpreter, value::IndexField parts, const Access& access) {
    const auto index = field_at(interpreter, parts.index);
    const auto data = field_at(interpreter, parts.data);
    if (!index || !data)
        return type_error("IndexField parts are not fields");

    TRY(write_field(interpreter, *index, Value::integer(access.offset)));
    if (!access.written)
        return TRY(read_field(interpreter, *data)).as_integer().value_or(0);
    TRY(write_field(interpreter, *data, Value::integer(*access.written)));
    return 0;
}

Result<uint64_t> banked_access(Interpreter& interpreter, value::BankField parts, const Access& access) {
    const auto selector = field_at(interpreter, parts.bank);
    if (!selector)
        return type_error("bank selector is not a field");

    TRY(write_field(interpreter, *selector, Value::integer(parts.bank_value)));
    return region_access(interpreter, parts.region, access);
}

Result<uint64_t> unit_access(Interpreter& interpreter, const FieldUnit& field, const Access& access) {
    // An index or bank register can be an IndexField or BankField itself, even the same one.
    TRY(interpreter.check_stack());
    TRY(interpreter.count_step());

    if (const auto* indexed = std::get_if<value::IndexField>(&field.kind))
        return indexed_access(interpreter, *indexed, access);
    if (const auto* banked = std::get_if<value::BankField>(&field.kind))
        return banked_access(interpreter, *banked, access);
    return region_access(interpreter, std::get_if<value::Field>(&field.kind)->region, access);
}

// Room for the contents of all units. It is a value so that it counts as memory held by AML.
Result<Value> allocate_units(Interpreter& interpreter, const Units& units, uint8_t fill) {
    if (units.size > limits::VALUE_BYTES)
        return type_error("field too large");
    Value contents = Value::buffer(Bytes(units.size, fill));
    TRY(interpreter.admit(contents));
    return contents;
}

Result<void> read_units(Interpreter& interpreter, const FieldUnit& field, std::span<uint8_t> contents) {
    const Units units{field};
    for (size_t at = 0; at < contents.size(); at += units.width) {
        const uint64_t unit = TRY(unit_access(interpreter, field, {units.first_byte + at, units.width, std::nullopt}));
        for (size_t i = 0; i < units.width; ++i)
            contents[at + i] = static_cast<uint8_t>(unit >> 8 * i);
    }
    return {};
}

} // namespace

Result<Value> read_field(Interpreter& interpreter, FieldUnit field) {
    const Units units{field};
    Value contents = TRY(allocate_units(interpreter, units, 0));
    TRY(read_units(interpreter, field, contents.mutable_bytes()));
    return extract_bits(contents.mutable_bytes(), units.first_bit, field.bit_length);
}

Result<void> write_field(Interpreter& interpreter, FieldUnit field, const Value& value) {
    using enum value::UpdateRule;
    const Units units{field};
    const bool as_ones = !units.are_covered && field.update_rule == WriteAsOnes;
    Value storage = TRY(allocate_units(interpreter, units, as_ones ? 0xFF : 0));
    const std::span<uint8_t> contents = storage.mutable_bytes();

    if (!units.are_covered && !as_ones && field.update_rule != WriteAsZeros)
        TRY(read_units(interpreter, field, contents));
    insert_bits(contents, units.first_bit, field.bit_length, value.bytes_or_empty());

    for (size_t at = 0; at < contents.size(); at += units.width) {
        const uint64_t unit = value::from_little_endian(contents.subspan(at, units.width));
        TRY(unit_access(interpreter, field, {units.first_byte + at, units.width, unit}));
    }
    return {};
}

} // namespace aml::region
