// The report file, which `kovra-crash` finds after the restart.
#pragma once

#include <atomic>

#include "kernel/crash/report.h"

namespace kernel::crash {

struct SavedReport {
    base::FixedText<64> path;
    std::atomic<bool> done{false}; // set last, and only when the whole file has been written
};

// The body of the thread "crash-save".
void save(const Report& report, SavedReport& saved);

} // namespace kernel::crash
