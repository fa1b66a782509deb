// The scheduler's state and its decisions: one queue of ready threads that all processors share. Only sched/ uses this
// header, and `SCHED` guards all of it.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <map>
#include <memory>

#include "arch/x86_64/percpu.h"
#include "sched/thread.h"
#include "sync/spin_lock.h"

namespace sched {

using arch::x86_64::percpu::MAX_CPUS;
using CpuSet = std::bitset<MAX_CPUS>;

// Linked through the threads, so that waking one never allocates.
class ReadyQueue {
public:
    void push_back(Thread& thread);
    void push_front(Thread& thread);

    // Removes the first thread that may run on `cpu`.
    Thread* take_for(size_t cpu);

    Thread* first() const { return first_; }

private:
    Thread* first_ = nullptr;
    Thread* last_ = nullptr;
};

struct Processor {
    Thread* current = nullptr; // null until the processor has joined
    Thread* idle = nullptr;
    Thread* previous = nullptr; // for the thread that was switched to, which tidies up after it
    uint64_t switches = 0;
    uint64_t charged_until_ns = 0;
    uint64_t busy_ns = 0; // since the loads were last read

    bool is_idle() const { return current && current == idle; }
};

struct Scheduler {
    std::map<ThreadId, std::unique_ptr<Thread>> threads;
    ThreadId next_id = 1;
    ReadyQueue ready;
    std::array<Processor, MAX_CPUS> cpus{};
    size_t cpu_count = 0;
    uint64_t loads_read_at_ns = 0;
    CpuSet to_interrupt; // sent once the lock is free, so that the woken processor does not find it taken

    Thread& add(std::unique_ptr<Thread> thread);
    void make_ready(Thread& thread);
    void wake(ThreadId id);
    void wake_sleepers(uint64_t now_ns);

    // Decides what `cpu` runs from now on, which may be what it runs already, and records the change.
    Thread& choose_next(size_t cpu);

    // Books the time since the last call to the thread that `cpu` runs.
    void charge(size_t cpu, uint64_t now_ns);

private:
    bool summon_idle_cpu(const Thread& thread);
    void ask_to_reschedule(size_t cpu);
};

extern sync::SpinLock<Scheduler> SCHED;

// These two are changed under the lock, but every interrupt reads them without it.
extern std::array<std::atomic<bool>, MAX_CPUS> SHOULD_RESCHEDULE;
extern std::atomic<uint64_t> NEXT_DEADLINE_NS;

} // namespace sched
