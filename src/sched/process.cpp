// The life of a process, and signals. `TABLE` is never held together with the scheduler's lock.
#include "sched/process.h"

#include "arch/x86_64/gdt.h"
#include "arch/x86_64/interrupts.h"
#include "gui/process_end.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "memory/stack.h"
#include "sched/process_pool.h"
#include "sched/scheduler.h"

namespace sched {
namespace process {

sync::SpinLock<Table> TABLE;

namespace {

using namespace arch::x86_64;

constinit std::atomic<Pid> NEXT_PID{1};
constinit wait::WaitQueue LEFT; // woken whenever a process leaves the table

const ProcessPool& pool() {
    static const ProcessPool sized =
        ProcessPool::for_machine(memory::pmm::usage().total_frames * memory::PAGE_SIZE, memory::KernelStack::MAX_COUNT);
    return sized;
}

size_t count_of(const Table& table, uint32_t uid) {
    return std::ranges::count(table.processes, uid, [](const auto& entry) { return entry.second->uid; });
}

bool is_closed(const Table& table, uint32_t uid) {
    return std::ranges::contains(table.closed, uid, &Table::Closed::uid);
}

// Lets `uid` in again once a new session of it has begun and none of the old ones is left.
void open_when_empty(Table& table, uint32_t uid) {
    if (count_of(table, uid) == 0)
        std::erase_if(table.closed, [&](const Table::Closed& closed) { return closed.uid == uid && closed.reopening; });
}

bool may_enter(const Table& table, uint32_t uid) {
    if (is_closed(table, uid))
        return false;
    std::vector<ProcessPool::Holding> holdings;
    for (const auto& [pid, process] : table.processes) {
        const auto held = std::ranges::find(holdings, process->uid, &ProcessPool::Holding::uid);
        if (held != holdings.end())
            ++held->count;
        else
            holdings.push_back({process->uid, 1});
    }
    return pool().admits(uid, holdings);
}

bool enter_in_table(const std::shared_ptr<Process>& process) {
    const auto table = TABLE.lock();
    if (!may_enter(*table, process->uid))
        return false;

    process->pid = NEXT_PID++;
    table->processes.emplace(process->pid, process);
    return true;
}

// The one way out of the table.
void leave_table(Pid pid) {
    {
        auto table = TABLE.lock();
        const auto found = table->processes.find(pid);
        if (found == table->processes.end())
            return;
        const uint32_t uid = found->second->uid;
        table->processes.erase(found);
        open_when_empty(*table, uid);
    }
    LEFT.wake_all();
}

// Moves the calling thread into a process's memory and registers, or with null back out into the kernel's.
void belong_to(Process* process) {
    const auto scheduler = SCHED.lock();
    Thread& thread = *percpu::thread();
    thread.process = process;
    thread.root = process ? process->memory->root() : memory::paging::KERNEL_ROOT;

    cpu::write_cr3(thread.root);
    if (process)
        process->fpu.restore();
}

// This never returns, so nothing on its stack may need a destructor.
[[noreturn]] void run(Process& process, Frame registers) {
    process.thread = current_thread_id();
    belong_to(&process);
    exit_if_signalled();

    interrupts::disable();
    resume_frame(&registers);
}

} // namespace

std::vector<Info> list() {
    std::vector<Info> rows;
    for (const auto table = TABLE.lock(); const auto& [pid, process] : table->processes)
        rows.push_back({process->name, pid, true});
    return rows;
}

std::shared_ptr<Process> find(Pid pid) {
    const auto table = TABLE.lock();
    const auto found = table->processes.find(pid);
    return found != table->processes.end() ? found->second : nullptr;
}

bool is_running(Pid pid) {
    return TABLE.lock()->processes.contains(pid);
}

size_t live_count() {
    return TABLE.lock()->processes.size();
}

Frame initial_registers(uint64_t entry, uint64_t stack_pointer) {
    return {
        .rip = entry, .cs = gdt::USER_CODE, .rflags = cpu::FLAG_INTERRUPTS, .rsp = stack_pointer, .ss = gdt::USER_DATA};
}

std::optional<Started> start(std::shared_ptr<Process> process, const Frame& registers) {
    if (!enter_in_table(process))
        return std::nullopt;

    // The thread's body keeps the process alive until the thread ends.
    const auto thread = create_thread(process->name, memory::paging::KERNEL_ROOT, [=] { run(*process, registers); });
    if (!thread) {
        leave_table(process->pid);
        return std::nullopt;
    }
    return Started{std::move(process), thread->completion};
}

bool replace_image(std::string name, memory::AddressSpace memory) {
    Process& process = *current_process();
    if (is_closed(*TABLE.lock(), process.uid))
        return false;
    {
        const interrupts::Disabled so_no_switch_saves_the_old_registers;
        std::swap(*process.memory, memory);
        process.fpu = {};
        belong_to(&process);
    }

    SCHED.lock()->threads.at(current_thread_id())->name = name;
    TABLE.lock()->processes.at(process.pid)->name = std::move(name);
    return true;
}

void exit_if_signalled() {
    if (const auto signal = pending_signal()) [[unlikely]] {
        interrupts::enable();
        exit_current(-*signal);
    }
}

void release_current() {
    Process& process = *current_process();
    process.descriptors = {};
    gui::app::forget_process(process.pid);
    process.children.clear();

    belong_to(nullptr);
    process.memory.reset();
    leave_table(process.pid);
}

size_t end_all_of(uint32_t uid) {
    std::vector<Pid> found;
    {
        auto table = TABLE.lock();
        for (const auto& [pid, process] : table->processes)
            if (process->uid == uid)
                found.push_back(pid);
        std::erase_if(table->closed, [&](const Table::Closed& closed) { return closed.uid == uid; });
        table->closed.push_back({uid});
    }
    // Nothing of `uid` can enter now, so these are all there will be.
    return std::ranges::count_if(found, [](Pid pid) { return signal_process(pid, abi::SIGNAL_KILL); });
}

void reopen(uint32_t uid) {
    auto table = TABLE.lock();
    for (Table::Closed& closed : table->closed)
        if (closed.uid == uid)
            closed.reopening = true;
    open_when_empty(*table, uid);
}

bool wait_until_none_of(uint32_t uid, uint64_t milliseconds) {
    return LEFT.wait_timeout(milliseconds, [uid] { return count_of(*TABLE.lock(), uid) == 0; });
}

} // namespace process

process::Process* current_process() {
    const Thread* thread = arch::x86_64::percpu::thread();
    return thread ? thread->process : nullptr;
}

bool signal_process(process::Pid pid, uint8_t signal) {
    const auto target = process::find(pid);
    if (!target)
        return false;

    uint8_t none = 0;
    target->pending_signal.compare_exchange_strong(none, signal);
    wake(target->thread);
    return true;
}

std::optional<uint8_t> pending_signal() {
    const process::Process* process = current_process();
    const uint8_t signal = process ? process->pending_signal.load() : 0;
    return signal != 0 ? std::optional{signal} : std::nullopt;
}

} // namespace sched
