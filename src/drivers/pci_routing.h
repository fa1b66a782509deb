// Where the interrupt pin of a PCI function ends up, according to the firmware's routing tables (_PRT).
#pragma once

#include <optional>

#include "aml/resources.h"
#include "drivers/pci.h"

namespace drivers::pci {

// Nothing when the function has no pin or the firmware does not say. It runs AML, so the caller must be free to sleep.
std::optional<aml::Interrupt> routed_interrupt(const Device& device);

} // namespace drivers::pci
