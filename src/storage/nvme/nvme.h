// The NVMe controllers of the machine. A spin lock guards their list, which is copied before any of them is used.
#pragma once

namespace storage::nvme {

// Starts every controller on the PCI bus and registers its namespaces.
void probe();

// What the controllers still keep in their caches reaches the media, so this must run before the power goes or the
// machine restarts.
void shutdown();

// The same with interrupts off and any lock possibly held. It neither allocates nor sleeps.
void shutdown_after_crash();

} // namespace storage::nvme
