#include "gfx/parallel.h"

#include <algorithm>
#include <optional>

#include "base/format.h"
#include "sched/mutex.h"
#include "sched/sched.h"
#include "sched/wait.h"
#include "sync/spin_lock.h"

namespace gfx::parallel {

constinit std::atomic<uint64_t> WORKERS{0};

namespace {

constexpr size_t MAX_WORKERS = 63;
constexpr uint32_t SPINS_BEFORE_YIELDING = 256;

struct Job {
    uint64_t count;
    base::FunctionRef<void(uint64_t)> run;
};

constinit sched::mutex::Mutex<> SERIAL;           // admits one job at a time
constinit sync::SpinLock<std::optional<Job>> JOB; // empty between jobs
constinit std::atomic<uint64_t> NEXT{0};          // the next index to claim
constinit std::atomic<uint64_t> DONE{0};          // how many calls have returned
constinit std::atomic<uint64_t> ACTIVE{0};        // workers that hold a copy of the job; raised only under JOB
constinit std::atomic<uint64_t> GENERATION{0};    // counts the jobs
constinit sched::wait::WaitQueue WAKE;

void work_on(const Job& job) {
    for (uint64_t index = NEXT++; index < job.count; index = NEXT++) {
        job.run(index);
        ++DONE;
    }
}

std::optional<Job> join_job() {
    const auto job = JOB.lock();
    if (*job)
        ++ACTIVE;
    return *job;
}

[[noreturn]] void worker() {
    for (uint64_t seen = 0;;) {
        WAKE.wait_until([&] { return GENERATION != seen; });
        seen = GENERATION;

        if (const auto job = join_job()) {
            work_on(*job);
            --ACTIVE;
        }
    }
}

// A worker that was preempted in the middle of a call may be waiting for this very processor, hence the yield.
void spin_until(auto condition) {
    for (uint32_t spins = 1; !condition(); ++spins) {
        __builtin_ia32_pause();
        if (spins % SPINS_BEFORE_YIELDING == 0)
            sched::schedule();
    }
}

} // namespace

uint64_t start() {
    const size_t wanted = std::min(sched::online_cpus().value_or(1) - 1, MAX_WORKERS);
    for (size_t number = 1; number <= wanted; ++number) {
        if (sched::spawn_detached(base::format("render/{}", number), worker))
            ++WORKERS;
    }
    return WORKERS;
}

void for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) {
    if (count < 2 || WORKERS == 0) {
        for (uint64_t index = 0; index < count; ++index)
            job(index);
        return;
    }

    const auto turn = SERIAL.lock();
    NEXT = 0;
    DONE = 0;
    JOB.lock()->emplace(count, job);
    ++GENERATION;
    WAKE.wake_all();

    work_on({count, job});
    spin_until([&] { return DONE >= count; });

    // The callback lives on our caller's stack, so no worker may keep a copy of it.
    JOB.lock()->reset();
    spin_until([] { return ACTIVE == 0; });
}

} // namespace gfx::parallel
