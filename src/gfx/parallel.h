// A pool of kernel threads that spreads one indexed job at a time over all processors.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/function_ref.h"

namespace gfx::parallel {

// The number of "render/N" threads: one for each processor but the caller's.
extern std::atomic<uint64_t> WORKERS;

// Starts the workers and returns their number.
uint64_t start();

// Calls job(0) .. job(count - 1) on the calling thread and the workers, in any order, and returns when all have
// returned. The caller spins for the last ones, so keep them short. A job must not call `for_each` itself.
void for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job);

} // namespace gfx::parallel
