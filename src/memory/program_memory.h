// Who may take frames for a program's pages: what the kernel keeps for itself is never the programs', and of the
// rest, an eighth is kept for root's programs (the system's: the agent, what an administrator runs with sudo) and a
// floor for every user who holds memory and one more to come, so that one user's programs, however much they map,
// leave room for the system's and for another user's next program. Pure, so that the host tests it; the kernel asks
// it under the lock of the holdings (`memory::program_frames`).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace memory {

class ProgramMemory {
public:
    static constexpr uint32_t ROOT = 0;
    static constexpr uint64_t SYSTEM_SHARE_DIVISOR = 8;
    // What a user may always take while the room lasts: enough to start a shell and a few programs.
    static constexpr uint64_t USER_FLOOR_FRAMES = 16 * 256; // 16 MiB

    // `room` is what programs may hold together: the frames beyond the kernel's reserve.
    constexpr explicit ProgramMemory(uint64_t room) : room_(room) {}

    constexpr uint64_t room() const { return room_; }
    constexpr uint64_t system_reserve() const { return room_ / SYSTEM_SHARE_DIVISOR; }

    // Each user's floor while `users` users hold memory (the one who asks among them), and one more to come.
    constexpr uint64_t floor(size_t users) const {
        return std::min(USER_FLOOR_FRAMES, (room_ - system_reserve()) / (users + 1));
    }

    struct Holding {
        uint32_t uid;
        uint64_t frames;
    };

    // Whether `uid` may take `frames` more while `spare` frames are free beyond the kernel's reserve.
    constexpr bool admits(uint32_t uid, uint64_t frames, uint64_t spare, std::span<const Holding> holdings) const {
        if (frames > spare)
            return false;
        if (uid == ROOT)
            return true;

        uint64_t root = 0;
        uint64_t own = 0;
        size_t users = 1; // the one who asks, whether or not he holds
        for (const Holding& holding : holdings) {
            if (holding.frames == 0)
                continue;
            if (holding.uid == ROOT)
                root = holding.frames;
            else if (holding.uid == uid)
                own = holding.frames;
            else
                ++users;
        }
        // What stays free holds what root's reserve still lacks; and beyond his floor, what every other holder's
        // floor lacks, and the floor of one to come.
        uint64_t kept = system_reserve() - std::min(root, system_reserve());
        const uint64_t each = floor(users);
        if (own + frames <= each)
            return spare - frames >= kept;
        kept += each;
        for (const Holding& holding : holdings) {
            if (holding.uid != ROOT && holding.uid != uid && holding.frames != 0)
                kept += each - std::min(holding.frames, each);
        }
        return spare - frames >= kept;
    }

private:
    uint64_t room_;
};

} // namespace memory
