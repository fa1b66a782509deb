// Which card the machine uses.
#pragma once

#include "drivers/nic/nic.h"

namespace drivers::nic {

// The first card that a built-in driver can start, or else the one registered last. Null when there is none.
std::unique_ptr<Nic> probe();

// For cards that no built-in driver finds. Before the probe it keeps the card for it; afterwards it offers the card to
// the stack, which may refuse.
bool register_(std::unique_ptr<Nic> nic);

} // namespace drivers::nic
