// The real machine as the interpreter's platform.
#pragma once

#include "aml/platform.h"

namespace aml {

Platform& machine();

} // namespace aml
