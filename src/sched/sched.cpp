// Starting, switching, parking and ending threads. A switch happens with `SCHED` held: the thread that is switched to
// releases it.
#include "sched/sched.h"

#include <algorithm>

#include "arch/x86_64/apic.h"
#include "arch/x86_64/context.h"
#include "arch/x86_64/gdt.h"
#include "arch/x86_64/idt.h"
#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/smp.h"
#include "arch/x86_64/tsc.h"
#include "base/panic.h"
#include "memory/heap.h"
#include "memory/paging.h"
#include "sched/preempt.h"
#include "sched/process.h"
#include "sched/scheduler.h"
#include "sched/wait.h"

namespace sched {

constinit std::atomic<bool> RUNNING{false};
constinit std::atomic<uint64_t> BSP_TICKS{0};
constinit std::atomic<uint64_t> TOTAL_SWITCHES{0};

namespace {

using namespace arch::x86_64;
using Locked = sync::SpinLock<Scheduler>::Guard;

constexpr uint32_t TICKS_PER_SLICE = 10;

// Only its own processor touches one of these, with interrupts off.
struct alignas(64) Clock {
    uint32_t ticks_in_slice;
    bool idle;
    bool ticking;
};

constinit std::array<Clock, MAX_CPUS> CLOCKS{};

void unlock(Locked scheduler) {
    if (scheduler->to_interrupt.none())
        return;

    const CpuSet targets = std::exchange(scheduler->to_interrupt, {});
    scheduler.unlock();
    for (size_t cpu = 0; cpu < smp::online_count(); ++cpu) {
        if (targets[cpu])
            apic::send_ipi(percpu::of(cpu).lapic_id, idt::RESCHEDULE_VECTOR);
    }
}

void start_slice(bool idle) {
    Clock& clock = CLOCKS[percpu::index()];
    clock.ticks_in_slice = 0;
    clock.idle = idle;
    if (!idle && !std::exchange(clock.ticking, true))
        apic::start_timer();
}

// The stack goes first, so whoever waited for the thread finds all its memory returned.
void bury(std::unique_ptr<Thread> thread) {
    const auto completion = std::move(thread->completion);
    const int64_t status = thread->exit_status;
    thread.reset();
    completion->complete(status);
}

// The first thing a thread does when it has been switched to.
void finish_switch(Locked scheduler) {
    const Processor& processor = scheduler->cpus[percpu::index()];
    const bool idle = processor.is_idle();

    std::unique_ptr<Thread> dead;
    if (processor.previous->state == ThreadState::Dead)
        dead = std::move(scheduler->threads.extract(processor.previous->id).mapped());
    unlock(std::move(scheduler));

    start_slice(idle);
    if (dead)
        bury(std::move(dead));
}

// Interrupts were off before the lock was taken, so releasing it in another thread does not turn them on.
void switch_to_next(Locked scheduler) {
    Thread& current = *percpu::thread();
    Thread& next = scheduler->choose_next(percpu::index());
    if (&next == &current)
        return unlock(std::move(scheduler));

    percpu::current().thread = &next;
    gdt::set_kernel_stack(next.stack.top);
    if (next.root != current.root)
        cpu::write_cr3(next.root);
    if (current.process)
        current.process->fpu.save();
    if (next.process)
        next.process->fpu.restore();

    context::switch_stacks(&current.stack_pointer, next.stack_pointer);
    finish_switch(std::move(scheduler));
}

[[noreturn]] void start_thread() {
    finish_switch(SCHED.adopt());
    interrupts::enable();
    exit_current(percpu::thread()->entry());
}

void reschedule_if_asked() {
    while (SHOULD_RESCHEDULE[percpu::index()])
        switch_to_next(SCHED.lock());
}

[[noreturn]] void idle_loop() {
    for (;;) {
        memory::heap::give_back_idle_pages();
        interrupts::disable();
        reschedule_if_asked();
        interrupts::enable_and_halt();
    }
}

std::unique_ptr<Thread> describe_thread(std::string_view name, uint64_t root, memory::StackBounds stack) {
    auto thread = std::make_unique<Thread>();
    thread->name = name;
    thread->root = root;
    thread->stack = stack;
    thread->completion = std::make_shared<wait::Completion>();
    return thread;
}

std::unique_ptr<Thread> prepare_thread(std::string_view name, uint64_t root, Entry entry) {
    auto stack = memory::KernelStack::create();
    if (!stack)
        return nullptr;

    auto thread = describe_thread(name, root, stack->bounds());
    thread->owned_stack.emplace(std::move(*stack));
    thread->stack_pointer = context::prepare_stack(thread->stack.top, start_thread);
    thread->entry = std::move(entry);
    return thread;
}

// Makes the code that the calling processor runs right now a thread.
Thread& adopt_running_code(Scheduler& scheduler, std::string_view name, memory::StackBounds stack) {
    const size_t cpu = percpu::index();
    Thread& thread = scheduler.add(describe_thread(name, memory::paging::KERNEL_ROOT, stack));
    thread.state = ThreadState::Running;
    thread.cpu = cpu;
    thread.pin = cpu;

    scheduler.cpus[cpu].current = &thread;
    scheduler.cpus[cpu].charged_until_ns = tsc::now_ns();
    percpu::current().thread = &thread;
    return thread;
}

// Returns once every processor has joined, so that threads can be pinned to any of them.
bool wait_for_processors() {
    constexpr uint64_t TIMEOUT_NS = 10'000 * tsc::NS_PER_MS;

    for (size_t cpu = 1; cpu < smp::online_count(); ++cpu) {
        apic::send_ipi(percpu::of(cpu).lapic_id, idt::RESCHEDULE_VECTOR);
        if (!tsc::spin_until(TIMEOUT_NS, [&] { return SCHED.lock()->cpu_count > cpu; }))
            return false;
    }
    return true;
}

} // namespace

std::optional<ThreadHandle> create_thread(std::string_view name, uint64_t root, Entry entry,
                                          std::optional<size_t> pin) {
    if (!RUNNING || pin.value_or(0) >= smp::online_count())
        return std::nullopt;

    auto prepared = prepare_thread(name, root, std::move(entry));
    if (!prepared)
        return std::nullopt;
    prepared->pin = pin;
    prepared->cpu = pin.value_or(smp::online_count() - 1);

    auto scheduler = SCHED.lock();
    Thread& thread = scheduler->add(std::move(prepared));
    ThreadHandle handle{thread.id, thread.completion};
    scheduler->make_ready(thread);
    unlock(std::move(scheduler));
    return handle;
}

std::optional<ThreadId> spawn_detached(std::string_view name, Entry entry) {
    return TRY(create_thread(name, memory::paging::KERNEL_ROOT, std::move(entry))).id;
}

std::optional<ThreadId> spawn_pinned(std::string_view name, size_t cpu, Entry entry) {
    return TRY(create_thread(name, memory::paging::KERNEL_ROOT, std::move(entry), cpu)).id;
}

bool ThreadOnDemand::ready() {
    if (id_ != 0)
        return true;
    if (!RUNNING || starting_.exchange(true))
        return false;
    if (const auto id = spawn_detached(name_, body_))
        id_ = *id;
    else
        starting_ = false;
    return id_ != 0;
}

void exit_current(int64_t status) {
    assert_may_sleep();
    Thread& thread = *percpu::thread();
    if (thread.process)
        process::release_current();

    // What the body captured may sleep in its destructor, which it could not do later.
    thread.entry = {};

    interrupts::disable();
    auto scheduler = SCHED.lock();
    thread.exit_status = status;
    thread.state = ThreadState::Dead;
    switch_to_next(std::move(scheduler));
    base::panic("a dead thread was scheduled");
}

ThreadId current_thread_id() {
    const Thread* thread = percpu::thread();
    return thread ? thread->id : 0;
}

memory::StackBounds current_stack() {
    if (const Thread* thread = percpu::thread())
        return thread->stack;
    return percpu::index() == 0 ? memory::boot_stack() : memory::StackBounds{};
}

void assert_may_sleep() {
    // Holding a spin lock implies that interrupts are off, and then the thread cannot move while it looks.
    if (!interrupts::enabled() && percpu::current().atomic_depth != 0)
        base::panic("sleeping under a spin lock or in an interrupt handler");
}

void schedule() {
    assert_may_sleep();
    if (!RUNNING)
        return;

    const interrupts::Disabled across_the_switch;
    switch_to_next(SCHED.lock());
}

uint64_t deadline_after_ms(uint64_t milliseconds) {
    const uint64_t now = tsc::now_ns();
    return milliseconds < (NO_DEADLINE - now) / tsc::NS_PER_MS ? now + milliseconds * tsc::NS_PER_MS : NO_DEADLINE;
}

void park(uint64_t deadline_ns) {
    assert_may_sleep();
    if (!RUNNING)
        return interrupts::enable_and_halt();

    const interrupts::Disabled across_the_switch;
    auto scheduler = SCHED.lock();
    Thread& thread = *percpu::thread();
    if (std::exchange(thread.wake_pending, false))
        return;

    thread.state = deadline_ns == NO_DEADLINE ? ThreadState::Blocked : ThreadState::Sleeping;
    thread.deadline_ns = deadline_ns;
    if (deadline_ns < NEXT_DEADLINE_NS)
        NEXT_DEADLINE_NS = deadline_ns;
    switch_to_next(std::move(scheduler));
}

void sleep_ms(uint64_t milliseconds) {
    const uint64_t deadline = deadline_after_ms(milliseconds);
    while (tsc::now_ns() < deadline)
        park(deadline);
}

void wake(ThreadId id) {
    wake(std::span{&id, 1});
}

void wake(std::span<const ThreadId> ids) {
    auto scheduler = SCHED.lock();
    for (const ThreadId id : ids)
        scheduler->wake(id);
    unlock(std::move(scheduler));
}

void wake_sleepers() {
    const uint64_t now = tsc::now_ns();
    if (now < NEXT_DEADLINE_NS)
        return;

    if (auto scheduler = SCHED.try_lock_for(tsc::NS_PER_MS)) {
        (*scheduler)->wake_sleepers(now);
        unlock(std::move(*scheduler));
    }
}

void tick() {
    const size_t cpu = percpu::index();
    if (cpu == 0)
        ++BSP_TICKS;
    if (!percpu::thread())
        return;

    wake_sleepers();

    Clock& clock = CLOCKS[cpu];
    if (++clock.ticks_in_slice < TICKS_PER_SLICE)
        return;
    clock.ticks_in_slice = 0;

    // Processor 0 keeps time for the sleepers. The others need no tick while they have nothing to do.
    if (!clock.idle) {
        SHOULD_RESCHEDULE[cpu] = true;
    } else if (cpu != 0) {
        apic::stop_timer();
        clock.ticking = false;
    }
}

void leave_interrupt(bool returning_to_user) {
    // The watchdog must outlive a processor that hangs with the lock. The request stays, for the next tick.
    constexpr uint64_t PATIENCE_NS = 200 * tsc::NS_PER_US;
    while (SHOULD_RESCHEDULE[percpu::index()]) {
        auto scheduler = SCHED.try_lock_for(PATIENCE_NS);
        if (!scheduler)
            break;
        switch_to_next(std::move(*scheduler));
    }

    if (returning_to_user)
        process::exit_if_signalled();
}

void join(memory::StackBounds stack) {
    const size_t cpu = percpu::index();

    // In order of their index, so that the joined processors are always those below `cpu_count`.
    while (!RUNNING || SCHED.lock()->cpu_count != cpu) {
        interrupts::enable_and_halt();
        interrupts::disable();
    }

    {
        const auto scheduler = SCHED.lock();
        scheduler->cpus[cpu].idle = &adopt_running_code(*scheduler, base::format("idle/{}", cpu), stack);
        ++scheduler->cpu_count;
    }
    start_slice(true);
    idle_loop();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    auto idle = prepare_thread("idle/0", memory::paging::KERNEL_ROOT, [] { idle_loop(); });
    if (!idle)
        return std::unexpected("out of memory");

    {
        const auto scheduler = SCHED.lock();
        adopt_running_code(*scheduler, "kernel", memory::boot_stack());
        scheduler->cpus[0].idle = &scheduler->add(std::move(idle));
        scheduler->cpu_count = 1;
        CLOCKS[0].ticking = true;
        RUNNING = true;
    }

    if (!wait_for_processors())
        return std::unexpected("a processor did not join");

    constexpr int64_t ANSWER = 42;
    const auto probe = create_thread("self-test", memory::paging::KERNEL_ROOT, [] { return ANSWER; });
    TRY(kernel::initcall::self_test("sched", probe && probe->completion->wait() == ANSWER));

    detail.write("{} CPU(s), {} ms slices", smp::online_count(), TICKS_PER_SLICE);
    return {};
}

} // namespace sched
