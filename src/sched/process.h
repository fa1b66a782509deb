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

// The living processes. One leaves the table when it ends; its status stays in its completion. Whoever enters is
// judged under this lock by `ProcessPool` and by the uids whose sessions are ending.
struct Table {
    // A uid whose session has ended: none of its processes may enter, by any door, until a new session of that uid
    // has begun and the last of the old ones has left.
    struct Closed {
        uint32_t uid;
        bool reopening = false; // a new session has begun
    };

    std::map<Pid, std::shared_ptr<Process>> processes;
    std::vector<Closed> closed;
};
extern sync::SpinLock<Table> TABLE;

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

// Gives a prepared process its id and its thread. Nothing when there is no room for another, or when its uid is
// being ended.
std::optional<Started> start(std::shared_ptr<Process> process, const arch::x86_64::Frame& registers);

// Gives the calling process a new name and new memory, and frees the old; false, changing nothing, when its uid is
// being ended.
bool replace_image(std::string name, memory::AddressSpace memory);

// Ends every process of `uid` as one step: from this moment none of that uid enters the table (by fork, spawn or
// exec, from a program or from the kernel), and each of those that live is told to end. Gives how many were told.
size_t end_all_of(uint32_t uid);

// For a new session of `uid`: its processes may enter again once none of the ended ones is left.
void reopen(uint32_t uid);

// Waits until no process of `uid` is left, for at most `milliseconds`; says whether none is.
bool wait_until_none_of(uint32_t uid, uint64_t milliseconds);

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
