// An enumerated device as the class drivers see it, and the list of those that are plugged in.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "drivers/usb/host.h"

namespace drivers::usb {

struct UsbDevice {
    host::Controller* controller;
    host::SlotHandle slot; // tells devices apart, and carries their transfers
    std::string name;
    uint16_t vendor;
    uint16_t product;
    uint8_t class_;

    // String descriptor number `index`; nothing for 0 or when it cannot be read.
    std::optional<std::string> string(uint8_t index) const;
};

// What a class driver is asked to bind: one interface, among all of the configuration.
struct Offer {
    const UsbDevice& device;
    const InterfaceInfo& interface;
    std::span<const InterfaceInfo> all_interfaces;
};

// What a class driver made of an interface, such as "keyboard"; nothing when it did not bind.
using Binding = std::optional<std::string_view>;

struct Attached {
    UsbDevice device;
    std::vector<std::string_view> drivers;
};

// In the order they were attached, so a hub comes before the devices behind it.
extern sync::SpinLock<std::vector<Attached>> DEVICES;

// A copy, with the lock already released.
std::vector<Attached> devices();

} // namespace drivers::usb
