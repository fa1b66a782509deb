// Everything the interpreter needs from the machine. The kernel gives it real hardware; tests and tools give it models.
#pragma once

#include <cstdint>
#include <optional>

#include "aml/name_path.h"

namespace aml {

struct PciLocation {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;

    // Whether configuration cycles can name this function.
    bool is_addressable() const { return device < 32 && function < 8; }
};

// Widths are in bytes: 1, 2, 4 or 8 for memory; 1, 2 or 4 for ports.
class Platform {
public:
    virtual uint64_t now_ns() = 0;
    virtual void stall_us(uint64_t microseconds) = 0;
    virtual void sleep_ms(uint64_t milliseconds) = 0;

    // How much of the calling thread's stack one evaluation may use.
    virtual size_t stack_budget() = 0;

    virtual void notify(NodeIndex node, uint64_t value) = 0;

    // These fail when the address cannot be mapped.
    virtual std::optional<uint64_t> read_memory(uint64_t address, size_t width) = 0;
    virtual bool write_memory(uint64_t address, size_t width, uint64_t value) = 0;

    virtual uint32_t read_port(uint16_t port, size_t width) = 0;
    virtual void write_port(uint16_t port, size_t width, uint32_t value) = 0;

    // One aligned 32-bit configuration register.
    virtual uint32_t read_pci(PciLocation location, uint8_t offset) = 0;
    virtual void write_pci(PciLocation location, uint8_t offset, uint32_t value) = 0;

    virtual uint8_t read_cmos(uint8_t index) = 0;
    virtual void write_cmos(uint8_t index, uint8_t value) = 0;

    virtual bool has_ec() = 0;
    virtual void configure_ec(uint16_t data_port, uint16_t command_port) = 0;
    // These fail when there is no embedded controller or it does not answer.
    virtual std::optional<uint8_t> read_ec(uint8_t address) = 0;
    virtual bool write_ec(uint8_t address, uint8_t value) = 0;

protected:
    ~Platform() = default;
};

} // namespace aml
