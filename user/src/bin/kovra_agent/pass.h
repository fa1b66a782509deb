// One pass of the agent: the device report, then the install queue.
#pragma once

#include "user/src/bin/kovra_agent/service.h"

namespace kovra_agent {

// Prints what it does. False as soon as a call to the service fails; an installation that fails is only reported.
bool once(const Config& config);

} // namespace kovra_agent
