// What a node of the namespace holds: one alternative for each kind of AML declaration.
#pragma once

#include "aml/error.h"
#include "aml/platform.h"
#include "aml/value.h"

namespace aml::value {

struct Scope {};
struct Device {};
struct Processor {};
struct ThermalZone {};
struct PowerResource {};
// One evaluation runs at a time, so mutexes and events need no state.
struct Mutex {};
struct Event {};

// A placeholder for an object that a later table defines.
struct External {
    uint8_t arg_count;
};

struct Name {
    Value value;
};

struct Method {
    std::span<const uint8_t> body; // inside the table, which stays mapped
    uint8_t arg_count;
};

struct NativeMethod {
    Result<Value> (*function)(std::span<const Value> arguments);
    uint8_t arg_count;
};

enum class RegionSpace : uint8_t { SystemMemory, SystemIo, PciConfig, EmbeddedControl, SmBus, Cmos, Other };

struct OperationRegion {
    uint64_t offset;
    uint64_t length;  // 0: accesses are not checked against it
    uint8_t space_id; // as declared
    // Of a PCI region; kept from the first access that reaches its function.
    std::optional<PciLocation> pci_location = {};

    RegionSpace space() const { return std::min(RegionSpace{space_id}, RegionSpace::Other); }
};

struct Field {
    NodeIndex region;
};
struct IndexField {
    NodeIndex index;
    NodeIndex data;
};
struct BankField {
    NodeIndex region;
    NodeIndex bank;
    uint64_t bank_value;
};
using FieldKind = std::variant<Field, IndexField, BankField>;

// What a write puts into the bits of an access unit that lie outside the field.
enum class UpdateRule : uint8_t { Preserve, WriteAsOnes, WriteAsZeros };

struct FieldUnit {
    FieldKind kind;
    uint64_t bit_offset;
    uint64_t bit_length;
    uint8_t access_bytes; // 1, 2, 4 or 8
    UpdateRule update_rule;
};

struct BufferField {
    Target target; // where the buffer lives
    uint64_t bit_offset;
    uint64_t bit_length;
};

struct Alias {
    NodeIndex node;
};

struct Object {
    template <class Kind>
    Kind* get_if() {
        return std::get_if<Kind>(&content);
    }

    template <class Kind>
    const Kind* get_if() const {
        return std::get_if<Kind>(&content);
    }

    template <class... Kinds>
    bool is() const {
        return (std::holds_alternative<Kinds>(content) || ...);
    }

    // The ObjectType number.
    uint8_t type_code() const;
    // How many arguments follow this object's name in the byte code; nothing when it cannot be called.
    std::optional<uint8_t> method_args() const;

    std::variant<Scope, Device, Processor, ThermalZone, PowerResource, Mutex, Event, External, Name, Method,
                 NativeMethod, OperationRegion, FieldUnit, BufferField, Alias>
        content;
};

constexpr uint8_t METHOD_TYPE_CODE = 8;

} // namespace aml::value
