// What the scheduler tells about its threads and processors.
#include <algorithm>

#include "arch/x86_64/smp.h"
#include "arch/x86_64/tsc.h"
#include "sched/process.h"
#include "sched/sched.h"
#include "sched/scheduler.h"

namespace sched {
namespace {

using namespace arch::x86_64;

// Brings the accounts of the running threads up to date, and gives the time.
uint64_t charge_all(Scheduler& scheduler) {
    const uint64_t now = tsc::now_ns();
    for (size_t cpu = 0; cpu < scheduler.cpu_count; ++cpu)
        scheduler.charge(cpu, now);
    return now;
}

std::vector<CpuStat> stats_of(const Scheduler& scheduler) {
    std::vector<CpuStat> rows;
    for (size_t cpu = 0; cpu < scheduler.cpu_count; ++cpu) {
        const Processor& processor = scheduler.cpus[cpu];
        rows.push_back({cpu, percpu::of(cpu).lapic_id, processor.switches, processor.current->name});
    }
    return rows;
}

} // namespace

std::vector<ThreadInfo> threads() {
    const auto scheduler = SCHED.lock();
    charge_all(*scheduler);

    std::vector<ThreadInfo> rows;
    for (const auto& [id, thread] : scheduler->threads) {
        const process::Pid pid = thread->process ? thread->process->pid : 0;
        rows.push_back({id, pid, thread->cpu, thread->state, thread->cpu_ns / tsc::NS_PER_MS, thread->name});
    }
    return rows;
}

std::vector<CpuStat> cpu_stats() {
    return stats_of(*SCHED.lock());
}

std::optional<std::vector<CpuStat>> try_cpu_stats_for(uint64_t nanoseconds) {
    return stats_of(*TRY(SCHED.try_lock_for(nanoseconds)));
}

std::vector<uint8_t> cpu_loads() {
    const auto scheduler = SCHED.lock();
    const uint64_t now = charge_all(*scheduler);
    const uint64_t period = std::max<uint64_t>(now - std::exchange(scheduler->loads_read_at_ns, now), 1);

    std::vector<uint8_t> loads;
    for (Processor& processor : std::span{scheduler->cpus}.first(scheduler->cpu_count))
        loads.push_back(std::min<uint64_t>(std::exchange(processor.busy_ns, 0) * 100 / period, 100));
    return loads;
}

std::optional<size_t> online_cpus() {
    return RUNNING ? std::optional{smp::online_count()} : std::nullopt;
}

std::optional<size_t> efficiency_cpus() {
    const size_t online = TRY(online_cpus());

    size_t count = 0;
    for (size_t cpu = 0; cpu < online; ++cpu)
        count += percpu::of(cpu).efficiency_core;
    return count;
}

} // namespace sched
