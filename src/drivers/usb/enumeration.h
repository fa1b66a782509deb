// Devices coming and going. One thread at a time does this: the boot, and after it "usbd".
#pragma once

#include "drivers/usb/device.h"

namespace drivers::usb {

// Configures the device on a port that has just been reset, binds its class drivers and lists it.
// A device that fails before it is configured keeps its slot, since it goes on answering at that address, and
// `detach_route` frees it. One that refuses its configuration gives its slot back at once.
base::Result<> attach_device(host::Controller& controller, Route route, Speed speed);

// Removes whatever is on the route and behind it.
void detach_route(host::Controller& controller, Route route);

// Enumerates what is plugged into the root ports already.
void scan_root_ports(host::Controller& controller);

// Tries again each root port whose device failed its set-up, once its pause is over.
void retry_failed_ports(host::Controller& controller);

// Follows up a root port that has changed, or each of them.
void handle_port_change(host::Controller& controller, uint8_t port);
void handle_port_changes(host::Controller& controller);

// The hub ports on the way, such as ".1.3"; empty on a root port.
std::string route_suffix(Route route);

} // namespace drivers::usb
