// Finding the host controllers on the PCI bus.
#pragma once

namespace drivers::usb {

// Starts every controller that there is an id for, and enters it in `host::CONTROLLERS`. Those that use interrupts get
// `on_irq` as handler.
void probe(void (*on_irq)());

} // namespace drivers::usb
