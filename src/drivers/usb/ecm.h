// Ethernet adapters of the communications class (CDC-ECM), on xHCI only. Each has a spin lock on its received frames.
#pragma once

#include "drivers/usb/device.h"
#include "net/address.h"

namespace drivers::usb::ecm {

// Offers the adapter to the network stack, which keeps it after it is unplugged, with its link down.
Binding attach(const Offer& offer);
void detach(const UsbDevice& device);

// Twelve hexadecimal digits, with anything between them.
std::optional<net::wire::Mac> parse_mac(std::string_view text);

} // namespace drivers::usb::ecm
