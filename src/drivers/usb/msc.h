// Disks that take SCSI commands over the bulk-only transport. A mutex on each disk lets one command run at a time.
#pragma once

#include "drivers/usb/device.h"

namespace drivers::usb::msc {

// Registers the disk with the storage layer as "usb0", "usb1" and so on. A number is never used again.
Binding attach(const Offer& offer);
void detach(const UsbDevice& device);

} // namespace drivers::usb::msc
