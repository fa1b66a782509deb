// kovra-update: looks for a newer system and installs it. The kernel runs "apply" at boot when a stage is waiting.
#pragma once

#include "user/src/process.h"

namespace kovra_update {

int main(kovra::Arguments arguments);

} // namespace kovra_update
