// The ACPI embedded controller of a laptop. A transaction runs with interrupts off and may take up to 150 ms.
#pragma once

#include <cstdint>
#include <optional>

namespace drivers::ec {

// Gives the controller's ports, from the ECDT or its device's _CRS. Until then every transaction fails.
void configure(uint16_t data_port, uint16_t command_port);
bool is_configured();

std::optional<uint8_t> read(uint8_t address);
bool write(uint8_t address, uint8_t value);

// The number of a pending event, for which the firmware has a _Qxx method.
std::optional<uint8_t> query();

} // namespace drivers::ec
