// For work that recurses deeper than the 128 KiB stack of a process allows.
#pragma once

#include "base/function_ref.h"

namespace kovra {

// Runs `work` on a stack of 4 MiB, which is never given back.
void on_large_stack(base::FunctionRef<void()> work);

} // namespace kovra
