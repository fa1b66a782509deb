// Kernel threads and the preemptive scheduler, as the rest of the kernel uses them.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/initcall.h"
#include "memory/stack.h"

namespace sched {

namespace wait {
class Completion;
}

using ThreadId = uint64_t;

extern std::atomic<bool> RUNNING;       // before this is set a wait halts the processor instead
extern std::atomic<uint64_t> BSP_TICKS; // timer ticks handled by processor 0
extern std::atomic<uint64_t> TOTAL_SWITCHES;

// The body of a thread: any function object that returns the thread's status, or nothing for status 0.
class Entry {
public:
    Entry() = default;

    template <std::invocable Body>
    Entry(Body body)
        : call_([body = std::make_shared<Body>(std::move(body))]() -> int64_t { // shared, so it may be move-only
              if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                  (*body)();
                  return 0;
              } else {
                  return (*body)();
              }
          }) {}

    int64_t operator()() const { return call_(); }

private:
    std::function<int64_t()> call_;
};

struct ThreadHandle {
    ThreadId id;
    std::shared_ptr<wait::Completion> completion; // carries the status; may be dropped
};

// Starts a thread on the page table `root`, optionally tied to one processor. Nothing when there is no room.
std::optional<ThreadHandle> create_thread(std::string_view name, uint64_t root, Entry entry,
                                          std::optional<size_t> pin = std::nullopt);

// Kernel threads that nobody waits for.
std::optional<ThreadId> spawn_detached(std::string_view name, Entry entry);
std::optional<ThreadId> spawn_pinned(std::string_view name, size_t cpu, Entry entry);

// A kernel thread that nobody waits for, started by the first caller that needs it once the scheduler runs.
class ThreadOnDemand {
public:
    constexpr ThreadOnDemand(std::string_view name, void (*body)()) : name_(name), body_(body) {}

    // Whether the thread is there; the first call starts it. False while another caller is starting it, and when no
    // thread can be made.
    bool ready();
    ThreadId id() const { return id_; }

private:
    std::string_view name_;
    void (*body_)();
    std::atomic<ThreadId> id_{0};
    std::atomic<bool> starting_{false};
};

// Ends the calling thread, and its process if it has one. Destructors on its stack do not run.
[[noreturn]] void exit_current(int64_t status);

// 0 before the scheduler runs. Takes no lock.
ThreadId current_thread_id();

// The calling (or, in a handler, the interrupted) thread's kernel stack. Takes no lock, so an NMI may ask.
memory::StackBounds current_stack();

// Gives the processor to the next ready thread, if there is one. Interrupts may be on or off.
void schedule();

// Sleeps at least that long.
void sleep_ms(uint64_t milliseconds);

constexpr uint64_t NO_DEADLINE = UINT64_MAX;

// The `tsc::now_ns` value that lies so far ahead, or `NO_DEADLINE` when that overflows.
uint64_t deadline_after_ms(uint64_t milliseconds);

// Sleeps until `wake` or the deadline. A wake-up that came first is not lost, but one may also be left over from an
// earlier wait: test the reason in a loop, as `wait::WaitQueue` does.
void park(uint64_t deadline_ns = NO_DEADLINE);

// Makes threads runnable again. Safe in interrupt handlers.
void wake(ThreadId id);
void wake(std::span<const ThreadId> ids);

// Wakes the threads whose deadline has passed. Gives up on a busy lock after 1 ms, so the crash path may call it.
void wake_sleepers();

// Panics when the caller holds a spin lock or is an interrupt handler.
void assert_may_sleep();

enum class ThreadState : uint8_t { Ready, Running, Sleeping, Blocked, Dead };

struct ThreadInfo {
    ThreadId id;
    uint64_t pid; // 0 for a kernel thread
    size_t cpu;
    ThreadState state;
    uint64_t cpu_ms;
    std::string name;
};

struct CpuStat {
    uint64_t cpu;
    uint32_t lapic_id;
    uint64_t switches;
    std::string running;
};

std::vector<ThreadInfo> threads();
std::vector<CpuStat> cpu_stats();

// For the watchdog: nothing when the scheduler's lock stays busy for that long.
std::optional<std::vector<CpuStat>> try_cpu_stats_for(uint64_t nanoseconds);

// The busy percentage of each processor since the previous call.
std::vector<uint8_t> cpu_loads();

// Nothing before the scheduler runs.
std::optional<size_t> online_cpus();
std::optional<size_t> efficiency_cpus();

// The pending signal of the calling thread's process; nothing for a kernel thread. A blocking call tests it in its
// wait condition: a signal wakes the thread.
std::optional<uint8_t> pending_signal();

// Turns the boot flow into the thread "kernel" and brings every online processor in.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace sched
