// Host names to addresses, by asking the servers that DHCP named. Any number of threads may ask at once.
#pragma once

#include "net/dns/message.h"

namespace net::dns {

// At least one address. A dotted address gives itself. Blocks for up to twelve seconds.
Result<Addresses> resolve(std::string_view name);

} // namespace net::dns
