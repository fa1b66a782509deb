// The programs that run in the background from the boot on.
#pragma once

namespace kernel::services {

// Leaves the work to the thread "services", so that the desktop need not wait for it.
void start();

} // namespace kernel::services
