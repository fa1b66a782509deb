// kovra-agent: pairs the device with an account of the online service, and from then on reports it there and installs
// what the account queues for it. The kernel starts "run" at boot on a device that is paired.
#pragma once

#include "user/src/process.h"

namespace kovra_agent {

int main(kovra::Arguments arguments);

} // namespace kovra_agent
