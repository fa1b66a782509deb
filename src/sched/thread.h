// The scheduler's record of a thread. `SCHED` guards the fields that change.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "memory/stack.h"
#include "sched/sched.h"

namespace sched {

namespace process {
struct Process;
}

struct Thread {
    ThreadId id = 0;
    std::string name;
    uint64_t root = 0;
    memory::StackBounds stack{};
    std::optional<memory::KernelStack> owned_stack; // empty for the stack that a processor started on
    Entry entry;
    std::shared_ptr<wait::Completion> completion;
    std::optional<size_t> pin;
    process::Process* process = nullptr; // while it runs a program

    ThreadState state = ThreadState::Ready;
    uint64_t stack_pointer = 0; // while it does not run
    size_t cpu = 0;             // where it runs, or last ran
    uint64_t deadline_ns = NO_DEADLINE;
    bool wake_pending = false; // it was woken before it parked
    uint64_t cpu_ns = 0;
    int64_t exit_status = 0;
    Thread* next_ready = nullptr;
};

} // namespace sched
