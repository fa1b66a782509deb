// Who runs next, and where.
#include "sched/scheduler.h"

#include <algorithm>

#include "arch/x86_64/tsc.h"

namespace sched {

sync::SpinLock<Scheduler> SCHED;
constinit std::array<std::atomic<bool>, MAX_CPUS> SHOULD_RESCHEDULE{};
constinit std::atomic<uint64_t> NEXT_DEADLINE_NS{NO_DEADLINE};

void ReadyQueue::push_back(Thread& thread) {
    thread.next_ready = nullptr;
    (last_ ? last_->next_ready : first_) = &thread;
    last_ = &thread;
}

void ReadyQueue::push_front(Thread& thread) {
    thread.next_ready = std::exchange(first_, &thread);
    if (!last_)
        last_ = &thread;
}

Thread* ReadyQueue::take_for(size_t cpu) {
    Thread* before = nullptr;
    for (Thread* thread = first_; thread; before = std::exchange(thread, thread->next_ready)) {
        if (thread->pin.value_or(cpu) != cpu)
            continue;

        (before ? before->next_ready : first_) = thread->next_ready;
        if (last_ == thread)
            last_ = before;
        return thread;
    }
    return nullptr;
}

Thread& Scheduler::add(std::unique_ptr<Thread> thread) {
    const ThreadId id = next_id++;
    thread->id = id;
    return *(threads[id] = std::move(thread));
}

void Scheduler::make_ready(Thread& thread) {
    thread.state = ThreadState::Ready;
    thread.deadline_ns = NO_DEADLINE;

    // A pinned thread has no other processor to hope for, so it goes ahead of whatever runs on its own.
    if (thread.pin) {
        ready.push_front(thread);
        ask_to_reschedule(*thread.pin);
    } else {
        ready.push_back(thread);
        summon_idle_cpu(thread);
    }
}

void Scheduler::wake(ThreadId id) {
    const auto found = threads.find(id);
    if (found == threads.end())
        return;

    Thread& thread = *found->second;
    if (thread.state == ThreadState::Sleeping || thread.state == ThreadState::Blocked)
        make_ready(thread);
    else
        thread.wake_pending = true;
}

void Scheduler::wake_sleepers(uint64_t now_ns) {
    uint64_t earliest = NO_DEADLINE;
    for (const auto& [id, thread] : threads) {
        if (thread->state == ThreadState::Sleeping && thread->deadline_ns <= now_ns)
            make_ready(*thread);
        earliest = std::min(earliest, thread->deadline_ns);
    }
    NEXT_DEADLINE_NS = earliest;
}

Thread& Scheduler::choose_next(size_t cpu) {
    Processor& processor = cpus[cpu];
    Thread& current = *processor.current;
    const bool could_go_on = current.state == ThreadState::Running;
    SHOULD_RESCHEDULE[cpu] = false;

    Thread* next = ready.take_for(cpu);
    if (!next)
        next = could_go_on ? &current : processor.idle;
    if (next == &current)
        return current;

    charge(cpu, arch::x86_64::tsc::now_ns());
    if (could_go_on) {
        current.state = ThreadState::Ready;
        if (&current != processor.idle)
            ready.push_back(current);
    }

    next->state = ThreadState::Running;
    next->cpu = cpu;
    processor.previous = &current;
    processor.current = next;
    ++processor.switches;
    ++TOTAL_SWITCHES;

    // This processor may have been called for another thread than the one it took.
    for (const Thread* waiting = ready.first(); waiting; waiting = waiting->next_ready) {
        if (summon_idle_cpu(*waiting) || !waiting->pin)
            break;
    }
    return *next;
}

void Scheduler::charge(size_t cpu, uint64_t now_ns) {
    Processor& processor = cpus[cpu];
    if (now_ns <= processor.charged_until_ns)
        return;

    const uint64_t elapsed = now_ns - std::exchange(processor.charged_until_ns, now_ns);
    processor.current->cpu_ns += elapsed;
    if (!processor.is_idle())
        processor.busy_ns += elapsed;
}

bool Scheduler::summon_idle_cpu(const Thread& thread) {
    const auto summon = [&](size_t cpu) {
        const bool available = cpus[cpu].is_idle() && !SHOULD_RESCHEDULE[cpu] && thread.pin.value_or(cpu) == cpu;
        if (available)
            ask_to_reschedule(cpu);
        return available;
    };

    // This processor needs no interrupt, and the thread's last one has warm caches.
    if (summon(arch::x86_64::percpu::index()) || summon(thread.cpu))
        return true;

    // From the top, because processor 0 also serves the devices.
    for (size_t cpu = cpu_count; cpu > 0; --cpu) {
        if (summon(cpu - 1))
            return true;
    }
    return false;
}

void Scheduler::ask_to_reschedule(size_t cpu) {
    SHOULD_RESCHEDULE[cpu] = true;
    if (cpu != arch::x86_64::percpu::index())
        to_interrupt[cpu] = true;
}

} // namespace sched
