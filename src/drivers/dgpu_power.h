// Which GPUs to power down, and how. `Device` is `pci::Device`, or a model of one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "log/log.h"

namespace drivers::dgpu {

constexpr uint16_t NVIDIA = 0x10DE;
constexpr uint8_t DISPLAY_CLASS = 0x03;

constexpr uint8_t COMMAND = 0x04;
constexpr uint32_t DECODING = 0b11; // of I/O and memory addresses

constexpr uint8_t FIRST_BAR = 0x10;
constexpr uint8_t LAST_BAR = 0x24;
constexpr uint32_t BAR_IS_IO = 1;
constexpr uint32_t BAR_TYPE = 0b110;
constexpr uint32_t BAR_TYPE_64_BIT = 0b100;
constexpr uint64_t BAR_FLAGS = 0xF;

constexpr uint8_t POWER_MANAGEMENT = 1; // a capability
constexpr uint8_t POWER_CONTROL = 4;    // a register within it
constexpr uint32_t POWER_STATE = 0b11;
constexpr uint32_t D3_HOT = 3;

// The bits of a BAR that take a one: those above the size of its range.
template <typename Device>
uint64_t writable_bits(const Device& device, uint8_t offset) {
    const uint32_t original = device.read(offset);
    device.write(offset, 0xFFFFFFFF);
    const uint32_t writable = device.read(offset);
    device.write(offset, original);
    return writable;
}

// Whether a physical address lies in the range of one of the device's memory BARs.
template <typename Device>
bool has_memory_at(const Device& device, uint64_t address) {
    // While a BAR holds all ones, the device must not answer at that address.
    const uint32_t command = device.read(COMMAND);
    device.write(COMMAND, command & ~DECODING);

    bool found = false;
    for (uint8_t offset = FIRST_BAR; offset <= LAST_BAR; offset += 4) {
        uint64_t base = device.read(offset);
        if (base == 0 || (base & BAR_IS_IO))
            continue;

        uint64_t mask = writable_bits(device, offset) & ~BAR_FLAGS;
        if ((base & BAR_TYPE) == BAR_TYPE_64_BIT && offset != LAST_BAR) {
            offset += 4;
            base |= uint64_t{device.read(offset)} << 32;
            mask |= writable_bits(device, offset) << 32;
        } else {
            mask |= ~uint64_t{UINT32_MAX};
        }

        base &= ~BAR_FLAGS;
        const uint64_t size = -mask;
        found |= address >= base && address - base < size;
    }

    device.write(COMMAND, command);
    return found;
}

// Whether the device reached D3.
template <typename Device>
bool power_down(const Device& device) {
    const auto capabilities = device.capabilities(POWER_MANAGEMENT);
    if (capabilities.empty() || capabilities.front() > UINT8_MAX - POWER_CONTROL)
        return false;

    const uint8_t control = capabilities.front() + POWER_CONTROL;
    device.write(control, device.read(control) | D3_HOT);
    const uint32_t state = device.read(control) & POWER_STATE;
    log::serial("dgpu: NVIDIA {:04x} at {:02x}:{:02x}.{} -> D{}\n", device.device_id, device.bus, device.device,
                device.function, state);
    return state == D3_HOT;
}

// Spares the GPU whose memory holds the boot framebuffer, and returns how many others reached D3.
template <typename Device>
size_t power_down_unused(const std::vector<Device>& devices, std::optional<uint64_t> framebuffer) {
    size_t count = 0;
    for (const Device& device : devices) {
        if (device.vendor_id != NVIDIA || device.class_ != DISPLAY_CLASS)
            continue;

        if (framebuffer && has_memory_at(device, *framebuffer))
            log::serial("dgpu: {:04x} drives the display, left on\n", device.device_id);
        else
            count += power_down(device);
    }
    return count;
}

} // namespace drivers::dgpu
