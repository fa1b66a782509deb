// A machine for the AML interpreter to run on: every address space is plain storage that starts as zeros, and sleeping
// only moves the clock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "aml/interp.h"
#include "aml/startup.h"
#include "base/bytes.h"

namespace support {

class AmlModel final : public aml::Platform {
public:
    // Loads the byte code of a table; the first one's revision sets the width of integers.
    void load(base::Bytes body, uint8_t revision);
    // Loads a table with its header. False when it is too short to have one.
    bool load_table(base::Bytes table);

    aml::Interpreter interpreter() { return {names, integer_mask_.value_or(UINT64_MAX), *this}; }

    static uint64_t pci_address(aml::PciLocation location, uint8_t offset) {
        return location.bus << 16 | location.device << 11 | location.function << 8 | offset;
    }

    // A sparse array of bytes.
    struct Space {
        uint64_t read(uint64_t address, size_t width) const;
        void write(uint64_t address, size_t width, uint64_t value);

        std::map<uint64_t, uint8_t> bytes;
    };

    aml::Namespace names = aml::initial_namespace();
    Space memory, ports, pci, cmos, ec;
    std::optional<std::pair<uint16_t, uint16_t>> ec_ports;
    std::vector<std::pair<aml::NodeIndex, uint64_t>> notifications;

    // With `tracing`, every access in order: "io 80/2" for a read of two bytes, "io 80/2=1234" for a write.
    std::vector<std::string> trace;
    bool tracing = false;

    uint64_t clock_ns = 0;
    // What each look at the clock adds to it; it decides how soon an endless loop runs out of time.
    uint64_t clock_step_ns = 1000;

    uint64_t now_ns() override { return clock_ns += clock_step_ns; }
    void stall_us(uint64_t microseconds) override { clock_ns += microseconds * 1000; }
    void sleep_ms(uint64_t milliseconds) override { stall_us(milliseconds * 1000); }
    size_t stack_budget() override { return 1 << 20; } // sanitizers make frames many times larger
    void notify(aml::NodeIndex node, uint64_t value) override { notifications.emplace_back(node, value); }

    std::optional<uint64_t> read_memory(uint64_t address, size_t width) override;
    bool write_memory(uint64_t address, size_t width, uint64_t value) override;
    uint32_t read_port(uint16_t port, size_t width) override;
    void write_port(uint16_t port, size_t width, uint32_t value) override;
    uint32_t read_pci(aml::PciLocation location, uint8_t offset) override;
    void write_pci(aml::PciLocation location, uint8_t offset, uint32_t value) override;
    uint8_t read_cmos(uint8_t index) override;
    void write_cmos(uint8_t index, uint8_t value) override;
    bool has_ec() override { return ec_ports.has_value(); }
    void configure_ec(uint16_t data_port, uint16_t command_port) override { ec_ports = {data_port, command_port}; }
    std::optional<uint8_t> read_ec(uint8_t address) override;
    bool write_ec(uint8_t address, uint8_t value) override;

private:
    uint64_t read(std::string_view name, const Space& space, uint64_t address, size_t width);
    void write(std::string_view name, Space& space, uint64_t address, size_t width, uint64_t value);

    std::vector<std::vector<uint8_t>> bodies_; // methods point into these
    std::optional<uint64_t> integer_mask_;
};

} // namespace support
