#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "memory/program_memory.h"

namespace {

using memory::ProgramMemory;

constexpr uint32_t ROOT = ProgramMemory::ROOT;
constexpr uint64_t MIB = 256; // frames

// Programs that map memory a MiB at a time, as the kernel admits it, out of frames that are free beyond the kernel's
// reserve.
struct Machine {
    ProgramMemory pool;
    uint64_t spare = pool.room();
    std::map<uint32_t, uint64_t> held;

    uint64_t take(uint32_t uid, uint64_t wanted = UINT64_MAX) {
        uint64_t taken = 0;
        while (taken < wanted && admits(uid, MIB)) {
            held[uid] += MIB;
            spare -= MIB;
            taken += MIB;
        }
        return taken;
    }

    void give_back(uint32_t uid, uint64_t frames) {
        held[uid] -= frames;
        spare += frames;
    }

    bool admits(uint32_t uid, uint64_t frames) const {
        std::vector<ProgramMemory::Holding> holdings;
        for (const auto& [owner, count] : held)
            holdings.push_back({owner, count});
        return pool.admits(uid, frames, spare, holdings);
    }
};

TEST(ProgramMemory, OneUsersProgramsLeaveRootsReserveAndTheFloorOfOneToCome) {
    Machine machine{ProgramMemory{448 * MIB}}; // 512 MiB, less the kernel's reserve
    const uint64_t greedy = machine.take(1000);
    EXPECT_EQ(greedy, machine.pool.room() - machine.pool.system_reserve() - ProgramMemory::USER_FLOOR_FRAMES);

    // The system's programs find their reserve, and the next user his floor.
    EXPECT_EQ(machine.take(ROOT, 8 * MIB), 8 * MIB);
    EXPECT_EQ(machine.take(1001), ProgramMemory::USER_FLOOR_FRAMES);
    EXPECT_EQ(machine.take(1000), 0u);
    EXPECT_EQ(machine.take(ROOT), machine.pool.system_reserve() - 8 * MIB);
    EXPECT_EQ(machine.spare, 0u);
}

TEST(ProgramMemory, RootMayTakeAllThatIsFreeAndUsersKeepTheirFloorsBeside) {
    Machine machine{ProgramMemory{100 * MIB}};
    EXPECT_EQ(machine.take(ROOT, 70 * MIB), 70 * MIB);
    EXPECT_EQ(machine.take(1000), ProgramMemory::USER_FLOOR_FRAMES);
    // Beyond his floor, none: what is free is the next user's.
    EXPECT_EQ(machine.take(1001), 100 * MIB - 70 * MIB - ProgramMemory::USER_FLOOR_FRAMES);
    EXPECT_EQ(machine.take(ROOT), 0u);
}

TEST(ProgramMemory, WhatTheGreedyGivesBackKeepsAFloorForTheNextUser) {
    Machine machine{ProgramMemory{448 * MIB}};
    machine.take(1000);
    machine.take(1001);
    machine.take(1002); // finds only what root keeps: none
    EXPECT_EQ(machine.held[1002], 0u);
    // Of what the greedy gives back, he takes again all but the floor of one to come, which the next user finds.
    machine.give_back(1000, 48 * MIB);
    EXPECT_EQ(machine.take(1000), 48 * MIB - ProgramMemory::USER_FLOOR_FRAMES);
    EXPECT_EQ(machine.take(1002), ProgramMemory::USER_FLOOR_FRAMES);
    EXPECT_EQ(machine.take(1000), 0u);
    EXPECT_EQ(machine.take(ROOT), machine.pool.system_reserve());
}

TEST(ProgramMemory, AFloorShrinksSoThatEveryUserWhoHoldsHasOne) {
    ProgramMemory pool{64 * MIB};
    EXPECT_EQ(pool.floor(1), ProgramMemory::USER_FLOOR_FRAMES);
    EXPECT_EQ(pool.floor(20), (64 * MIB - pool.system_reserve()) / 21);
    Machine machine{pool};
    const uint64_t each = pool.floor(20) / MIB * MIB;
    for (uint32_t uid = 1000; uid < 1020; ++uid)
        EXPECT_EQ(machine.take(uid, each), each) << uid;
}

} // namespace
