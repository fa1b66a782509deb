// What a card's driver needs of the network stack.
#pragma once

#include <atomic>
#include <memory>

#include "drivers/nic/nic.h"

namespace net {

// The search for a card at boot is over. A card that turns up before then waits to be found by it.
extern std::atomic<bool> STARTED;

// Offers a card, and says whether it is now the one in use. The first card starts the stack; a later one is taken
// only in place of a USB adapter whose link is down. Sleeps.
bool attach(std::unique_ptr<drivers::nic::Nic> nic);

// Has "netd" look at its card soon. Safe in interrupt handlers.
void wake();

} // namespace net
