// Hubs, USB 2 and USB 3 alike. Their ports are polled by the enumerating thread.
#pragma once

#include "drivers/usb/device.h"

namespace drivers::usb::hub {

// Also enumerates the devices that are behind the hub already, unless `defer_scans_after` says otherwise.
Binding attach(const Offer& offer);
void detach(const UsbDevice& device);

// Looks at every port of every hub, unless that was done a moment ago.
void poll();

// From that instant on (`now_ms`), a new hub's ports are left to `poll`, which `usbd` calls, instead of being looked
// at by `attach`. The start-up sets it so that a large or slow tree does not keep the system, and its console, from
// coming up; 0 puts it off.
void defer_scans_after(uint64_t instant_ms);

} // namespace drivers::usb::hub
