// Sound through a USB audio device, on xHCI only. One device plays at a time, and drains the mixer's queue itself.
#pragma once

#include "drivers/usb/device.h"

namespace drivers::usb::uac {

Binding attach(const Offer& offer);
void detach(const UsbDevice& device);

} // namespace drivers::usb::uac
