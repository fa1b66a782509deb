// Who may add a process to the table: a pool sized by memory, with a floor for every user and a reserve for the
// system, so that one user's programs, forking without end, leave room for another user's and for root's. Pure, so
// that the host tests it; the table applies it under its own lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sched::process {

class ProcessPool {
public:
    // What one process costs at the least: its kernel stack, its page tables, its stack and what a forked child
    // copies before it writes.
    static constexpr uint64_t BYTES_PER_PROCESS = 512 * 1024;
    // Kernel stacks that stay for the kernel's own threads: one idle thread per processor, the renderers and the rest.
    static constexpr size_t KERNEL_THREADS = 384;
    // The room that only root's programs (the system's) may take: an eighth of the pool.
    static constexpr size_t SYSTEM_SHARE_DIVISOR = 8;
    // Every user may have this many whatever others hold, for this many users at once.
    static constexpr size_t USER_FLOOR = 16;
    static constexpr size_t FLOORED_USERS = 8;

    // A pool for a machine with this much memory and this many kernel stacks.
    static constexpr ProcessPool for_machine(uint64_t memory_bytes, size_t kernel_stacks) {
        const size_t by_memory = memory_bytes / BYTES_PER_PROCESS;
        const size_t by_stacks = kernel_stacks > KERNEL_THREADS ? kernel_stacks - KERNEL_THREADS : 0;
        return ProcessPool{std::min(by_memory, by_stacks)};
    }

    constexpr explicit ProcessPool(size_t capacity) : capacity_(capacity) {}

    constexpr size_t capacity() const { return capacity_; }
    constexpr size_t system_reserve() const { return capacity_ / SYSTEM_SHARE_DIVISOR; }

    // The room above the floors that the users share; a user beyond his floor takes from it.
    constexpr size_t shared_room() const {
        const size_t kept = system_reserve() + USER_FLOOR * FLOORED_USERS;
        return capacity_ > kept ? capacity_ - kept : 0;
    }

    // How many processes one uid has in the table.
    struct Holding {
        uint32_t uid;
        size_t count;
    };

    // Whether one more process of `uid` may enter, given what every uid holds.
    constexpr bool admits(uint32_t uid, std::span<const Holding> holdings) const {
        size_t total = 0;
        size_t users = 0;  // processes of users, not root's
        size_t beyond = 0; // of those, how many lie above their users' floors
        size_t own = 0;
        for (const Holding& holding : holdings) {
            total += holding.count;
            if (holding.uid == ROOT)
                continue;
            users += holding.count;
            beyond += holding.count > USER_FLOOR ? holding.count - USER_FLOOR : 0;
            own += holding.uid == uid ? holding.count : 0;
        }
        if (total >= capacity_)
            return false;
        if (uid == ROOT)
            return true;
        if (users >= capacity_ - system_reserve())
            return false;
        return own < USER_FLOOR || beyond < shared_room();
    }

private:
    static constexpr uint32_t ROOT = 0;

    size_t capacity_;
};

} // namespace sched::process
