// The network card of virtual machines. One of them is driven at a time.
#pragma once

#include "drivers/nic/nic.h"

namespace drivers::virtio_net {

// Null when there is no such card, or it does not start.
std::unique_ptr<nic::Nic> probe();

} // namespace drivers::virtio_net
