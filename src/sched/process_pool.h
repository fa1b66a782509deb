// Who may add a process to the table: a pool sized by memory, with a reserve for the system and a floor for every
// user, so that one user's programs, forking without end, leave room for another user's and for root's. Pure, so
// that the host tests it; the table applies it under its own lock.
//
// The table holds `capacity` processes. An eighth of it is root's alone; root's programs (the system's) may take
// any free place, the users' too. The rest is the users' room, and in it every user has a floor: what he may always
// take, whatever the others hold. The floors are kept for every user who holds processes, for one more who is yet to
// come, and never for fewer than `KEPT_FLOORS` users besides the one who asks, so that a user who signs in beside a
// table that others have filled still finds his. The floor is `USER_FLOOR`, or less when that many floors would not
// fit in the users' room. A user beyond his floor takes a place only if what stays free still holds every floor that
// is not yet taken.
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
    // Every user may have this many whatever others hold, while that many floors fit.
    static constexpr size_t USER_FLOOR = 16;
    // The floors kept beside a user who takes more than his own, at the least: one for each user who holds
    // processes and one for a user to come, or this many when there are fewer.
    static constexpr size_t KEPT_FLOORS = 8;

    // A pool for a machine with this much memory and this many kernel stacks.
    static constexpr ProcessPool for_machine(uint64_t memory_bytes, size_t kernel_stacks) {
        const size_t by_memory = memory_bytes / BYTES_PER_PROCESS;
        const size_t by_stacks = kernel_stacks > KERNEL_THREADS ? kernel_stacks - KERNEL_THREADS : 0;
        return ProcessPool{std::min(by_memory, by_stacks)};
    }

    constexpr explicit ProcessPool(size_t capacity) : capacity_(capacity) {}

    constexpr size_t capacity() const { return capacity_; }
    constexpr size_t system_reserve() const { return capacity_ / SYSTEM_SHARE_DIVISOR; }
    constexpr size_t user_room() const { return capacity_ - system_reserve(); }

    // Each user's floor while `users` users hold processes (the one who asks among them).
    constexpr size_t floor(size_t users) const {
        return std::min(USER_FLOOR, user_room() / (1 + std::max(KEPT_FLOORS, users)));
    }

    // How many processes one uid has in the table.
    struct Holding {
        uint32_t uid;
        size_t count;
    };

    // Whether one more process of `uid` may enter, given what every uid holds.
    constexpr bool admits(uint32_t uid, std::span<const Holding> holdings) const {
        size_t total = 0;
        size_t users_held = 0; // by users, not by root
        size_t own = 0;
        size_t users = uid == ROOT ? 0 : 1; // holding users, the one who asks counted whether or not he holds
        for (const Holding& holding : holdings) {
            total += holding.count;
            if (holding.uid == ROOT || holding.count == 0)
                continue;
            users_held += holding.count;
            if (holding.uid == uid)
                own = holding.count;
            else
                ++users;
        }
        if (total >= capacity_)
            return false;
        if (uid == ROOT)
            return true;
        if (users_held >= user_room())
            return false;

        const size_t each = floor(users);
        if (own < each)
            return true;

        // Beyond his floor: what stays free must hold the rest of every other holder's floor and the floors of those
        // yet to come.
        size_t kept = each * (users <= KEPT_FLOORS ? KEPT_FLOORS + 1 - users : 1);
        for (const Holding& holding : holdings) {
            if (holding.uid != ROOT && holding.uid != uid && holding.count != 0)
                kept += each - std::min(holding.count, each);
        }
        const size_t free = std::min(capacity_ - total, user_room() - users_held);
        return free > kept;
    }

private:
    static constexpr uint32_t ROOT = 0;

    size_t capacity_;
};

} // namespace sched::process
