// Processes: a program's memory, descriptors and user, run by exactly one thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/frame.h"
#include "memory/address_space.h"
#include "sched/descriptor.h"
#include "sched/wait.h"

namespace sched {
namespace process {

using Pid = uint64_t;

// Well below the number of kernel stacks, so that programs cannot keep the kernel from starting a thread.
constexpr size_t MAX_PROCESSES = 256;

struct Process {
    std::string name; // guarded by `TABLE`
    uint32_t uid = 0; // these two never change once it runs
    Pid pid = 0;

    // Only the process's own thread touches these.
    std::optional<memory::AddressSpace> memory;
    std::string cwd = "/";
    DescriptorTable descriptors = DescriptorTable::on_console();
    std::map<Pid, std::shared_ptr<wait::Completion>> children; // until they have been waited for
    std::string unread_input;                                  // the rest of a console line
    arch::x86_64::cpu::FpuState fpu;                           // while another thread has the processor

    std::atomic<ThreadId> thread{0};
    std::atomic<uint8_t> pending_signal{0};
};

// The living processes. One leaves the table when it ends; its status stays in its completion.
extern sync::SpinLock<std::map<Pid, std::shared_ptr<Process>>> TABLE;

struct Info {
    std::string name;
    Pid pid;
    bool alive;
};

// In the order of their ids.
std::vector<Info> list();

// Null when no such process lives.
std::shared_ptr<Process> find(Pid pid);

bool is_running(Pid pid);
size_t live_count();

// Both may be dropped; the process runs on.
struct Started {
    std::shared_ptr<Process> process;

    // The exit code, minus a signal's number, or -(128 + vector) after an exception.
    std::shared_ptr<wait::Completion> completion;
};

// The registers with which a program begins.
arch::x86_64::Frame initial_registers(uint64_t entry, uint64_t stack_pointer);

// Gives a prepared process its id and its thread. Nothing when there is no room for another.
std::optional<Started> start(std::shared_ptr<Process> process, const arch::x86_64::Frame& registers);

// Gives the calling process a new name and new memory, and frees the old.
void replace_image(std::string name, memory::AddressSpace memory);

// Ends the calling process if it has a pending signal. Every way back into a program passes here.
void exit_if_signalled();

// Gives back everything the calling process holds. A step of `exit_current`.
void release_current();

} // namespace process

// Null on a kernel thread.
process::Process* current_process();

// Makes the process end with the status -signal when it next leaves the kernel, and wakes it. An earlier signal stands.
// Says whether there is such a process.
bool signal_process(process::Pid pid, uint8_t signal);

} // namespace sched
