// The PCI functions found at boot, and their configuration space. One spin lock guards the two configuration ports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/registers.h"
#include "kernel/initcall.h"
#include "sync/spin_lock.h"

namespace drivers::pci {

// Offsets in configuration space.
constexpr uint8_t IDENTITY = 0x00;
constexpr uint8_t COMMAND = 0x04; // the status register is its upper half
constexpr uint8_t CLASS = 0x08;
constexpr uint8_t HEADER = 0x0C;
constexpr uint8_t FIRST_BAR = 0x10;
constexpr uint8_t BUS_NUMBERS = 0x18; // of a bridge
constexpr uint8_t FIRST_CAPABILITY = 0x34;
constexpr uint8_t INTERRUPT = 0x3C;

// Bits of the command register.
constexpr uint16_t IO_SPACE = 1 << 0;
constexpr uint16_t MEMORY_SPACE = 1 << 1;
constexpr uint16_t BUS_MASTER = 1 << 2;
constexpr uint16_t INTX_DISABLE = 1 << 10;

// Capability ids.
constexpr uint8_t POWER_MANAGEMENT = 0x01;
constexpr uint8_t MSI = 0x05;
constexpr uint8_t VENDOR_SPECIFIC = 0x09;
constexpr uint8_t EXPRESS = 0x10;
constexpr uint8_t MSI_X = 0x11;

uint32_t read_config(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset);
void write_config(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint32_t value);

// A row of a driver's table of the devices that it knows.
struct Model {
    uint16_t vendor_id;
    uint16_t device_id;
    std::string_view name;
};

struct Device {
    uint16_t vendor_id;
    uint16_t device_id;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint8_t class_;
    uint8_t subclass;
    uint8_t prog_if;
    uint8_t header_type; // bit 7: the device has several functions
    uint8_t irq_line;

    uint32_t read(uint8_t offset) const { return read_config(bus, device, function, offset); }
    void write(uint8_t offset, uint32_t value) const { write_config(bus, device, function, offset, value); }

    bool is_endpoint() const { return (header_type & 0x7F) == 0; }
    bool is_bridge() const { return (header_type & 0x7F) == 1; }

    // Changes bits of the command register without acknowledging anything in the status register.
    void command(uint16_t set, uint16_t clear = 0) const;
    void enable() const { command(IO_SPACE | MEMORY_SPACE | BUS_MASTER); }

    // The address or port in a BAR of an endpoint; 0 when the firmware assigned none.
    std::optional<uint64_t> bar(unsigned index) const;
    bool bar_is_io(unsigned index) const { return read(FIRST_BAR + 4 * index) & 1; }
    // How many bytes a memory BAR decodes, as the device reports it; nothing for a port BAR or one that decodes none.
    std::optional<uint64_t> bar_size(unsigned index) const;

    // The registers behind a BAR, whether memory or ports.
    base::Result<Window> map_bar(unsigned index, uint64_t length, uint64_t offset = 0) const;

    // The offset of every capability with that id.
    std::vector<uint8_t> capabilities(uint8_t id) const;

    // Hooks the handler to MSI-X, else MSI, else the interrupt pin, and logs which.
    bool enable_interrupt(void (*handler)()) const;

    // Hooks it to the pin alone, routed as the firmware describes: for a function whose messages need set-up of its
    // own before they come, such as virtio's vectors.
    bool enable_pin_interrupt(void (*handler)()) const;

    std::string_view class_name() const;
    std::optional<std::string_view> name_among(std::span<const Model> models) const;

    // "00:1f.2"
    std::string to_string() const;

    // That, the two ids and the class name.
    std::string describe() const;
};

extern sync::SpinLock<std::vector<Device>> DEVICES;

std::optional<Device> find(uint16_t vendor_id, uint16_t device_id);
std::vector<Device> find_all(uint8_t class_, uint8_t subclass);

// The first function that is one of the models, and that model's name.
std::optional<std::pair<Device, std::string_view>> find_among(std::span<const Model> models);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::pci
