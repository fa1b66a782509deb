// What the window system must hear of a process that ends. This is all the scheduler needs of it.
#pragma once

#include <cstdint>

namespace gui::app {

// For a process that ends: closes its channels, after which the compositor removes its windows.
void forget_process(uint64_t pid);

} // namespace gui::app
