// Decoders for what _CRS and _PRT return. What cannot be decoded is left out; nothing here fails.
#pragma once

#include "aml/namespace.h"
#include "base/bytes.h"

namespace aml {

struct Io {
    uint16_t base;
    uint8_t length;

    bool operator==(const Io&) const = default;
};

struct Irq {
    uint8_t number; // the low eight bits of an extended interrupt

    bool operator==(const Irq&) const = default;
};

struct Memory {
    uint64_t base;
    uint64_t length;

    bool operator==(const Memory&) const = default;
};

struct I2c {
    std::string controller; // its path in the namespace
    uint32_t speed;         // in Hz
    uint16_t address;
    bool ten_bit;

    bool operator==(const I2c&) const = default;
};

struct Gpio {
    bool operator==(const Gpio&) const = default;
};

using Resource = std::variant<Io, Irq, Memory, I2c, Gpio>;

// The resources of a resource template, in its order.
std::vector<Resource> parse_resources(base::Bytes resource_template);

struct Interrupt {
    uint32_t number;
    bool level_triggered;
    bool active_low;

    bool operator==(const Interrupt&) const = default;
};

// The first interrupt other than 0 in a resource template.
std::optional<Interrupt> first_interrupt(base::Bytes resource_template);

// One entry of a PCI bridge's routing table.
struct PciRoute {
    std::optional<NodeIndex> source; // the interrupt link device; nothing for a hard-wired pin
    uint32_t source_index;           // for a hard-wired pin, its global system interrupt
    uint16_t device;
    uint8_t pin; // 0 is INTA

    bool operator==(const PciRoute&) const = default;
};

// The well-formed entries of the value of a bridge's _PRT.
std::vector<PciRoute> parse_routes(const Namespace& names, NodeIndex bridge, const Value& table);

} // namespace aml
