// Hubs, USB 2 and USB 3 alike. Their ports are polled by the enumerating thread.
#pragma once

#include "drivers/usb/device.h"

namespace drivers::usb::hub {

// Also enumerates the devices that are behind the hub already.
Binding attach(const Offer& offer);
void detach(const UsbDevice& device);

// Looks at every port of every hub, unless that was done a moment ago.
void poll();

} // namespace drivers::usb::hub
