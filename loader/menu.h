// The boot menu, on the firmware's text console.
#pragma once

#include "loader/firmware.h"

namespace loader::menu {

struct Entry {
    const char16_t* title;
    const char16_t* kernel;
    const char* flag; // added to the command line; may be null
};

// Takes the first entry after `seconds`, unless a key is pressed. With 0 it shows nothing.
const Entry& choose_within(uint32_t seconds);

// Says why an entry did not start and waits for another choice.
const Entry& choose_after(const Entry& failed, Failure failure);

} // namespace loader::menu
