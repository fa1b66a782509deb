// The life of a process, and signals. `TABLE` is never held together with the scheduler's lock.
#include "sched/process.h"

#include "arch/x86_64/gdt.h"
#include "arch/x86_64/interrupts.h"
#include "gui/process_end.h"
#include "memory/paging.h"
#include "sched/scheduler.h"

namespace sched {
namespace process {

sync::SpinLock<std::map<Pid, std::shared_ptr<Process>>> TABLE;

namespace {

using namespace arch::x86_64;

constinit std::atomic<Pid> NEXT_PID{1};

bool enter_in_table(const std::shared_ptr<Process>& process) {
    const auto table = TABLE.lock();
    if (table->size() >= MAX_PROCESSES)
        return false;

    process->pid = NEXT_PID++;
    table->emplace(process->pid, process);
    return true;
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
    for (const auto table = TABLE.lock(); const auto& [pid, process] : *table)
        rows.push_back({process->name, pid, true});
    return rows;
}

std::shared_ptr<Process> find(Pid pid) {
    const auto table = TABLE.lock();
    const auto found = table->find(pid);
    return found != table->end() ? found->second : nullptr;
}

bool is_running(Pid pid) {
    return TABLE.lock()->contains(pid);
}

size_t live_count() {
    return TABLE.lock()->size();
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
        TABLE.lock()->erase(process->pid);
        return std::nullopt;
    }
    return Started{std::move(process), thread->completion};
}

void replace_image(std::string name, memory::AddressSpace memory) {
    Process& process = *current_process();
    {
        const interrupts::Disabled so_no_switch_saves_the_old_registers;
        std::swap(*process.memory, memory);
        process.fpu = {};
        belong_to(&process);
    }

    SCHED.lock()->threads.at(current_thread_id())->name = name;
    TABLE.lock()->at(process.pid)->name = std::move(name);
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
    TABLE.lock()->erase(process.pid);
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
