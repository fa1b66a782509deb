// Keyboards, mice and tablets. One spin lock guards all keyboards and the repeating key, another the bound pointers.
// Neither is held when the keyboard or mouse driver is called.
#pragma once

#include "drivers/usb/device.h"
#include "drivers/usb/hid_report.h"

namespace drivers::usb::hid {

Binding attach(const Offer& offer);

// Lets go of the keys and buttons that were held.
void detach(const UsbDevice& device);

// Repeats the held key when that is due. USB keyboards do not repeat by themselves.
void tick();

// Moves the pointer as one input report says, and gives the buttons it held; nothing for a report of another kind.
std::optional<uint8_t> pointer_report(const hid_report::Pointer& pointer, base::Bytes report);

} // namespace drivers::usb::hid
