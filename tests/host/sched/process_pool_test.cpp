#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "sched/process_pool.h"

namespace {

using sched::process::ProcessPool;

constexpr uint32_t ROOT = 0;
constexpr size_t FLOOR = ProcessPool::USER_FLOOR;

// A table that enters processes one at a time, as the kernel's does, and says how many of `uid` got in.
struct Table {
    ProcessPool pool;
    std::map<uint32_t, size_t> held;

    size_t fill(uint32_t uid, size_t wanted = 100'000) {
        size_t entered = 0;
        while (entered < wanted && admits(uid)) {
            ++held[uid];
            ++entered;
        }
        return entered;
    }

    void end(uint32_t uid, size_t count) { held[uid] -= count; }

    size_t total() const {
        size_t sum = 0;
        for (const auto& [uid, count] : held)
            sum += count;
        return sum;
    }

    bool admits(uint32_t uid) const {
        std::vector<ProcessPool::Holding> holdings;
        for (const auto& [owner, count] : held)
            holdings.push_back({owner, count});
        return pool.admits(uid, holdings);
    }
};

TEST(ProcessPool, IsSizedByMemoryWithinTheKernelStacks) {
    // 512 MiB holds more processes than the stacks that the kernel's threads leave; 64 MiB holds fewer.
    EXPECT_EQ(ProcessPool::for_machine(512ull << 20, 1024).capacity(), 1024 - ProcessPool::KERNEL_THREADS);
    EXPECT_EQ(ProcessPool::for_machine(64ull << 20, 1024).capacity(), 128u);
    EXPECT_EQ(ProcessPool::for_machine(512ull << 20, 100).capacity(), 0u);
}

TEST(ProcessPool, OneUserGetsFarMoreThanAFewHundredAndEightUsersWhoComeLaterStillGetTheirFloors) {
    Table table{ProcessPool::for_machine(512ull << 20, 1024)};
    const size_t greedy = table.fill(1000);
    EXPECT_GE(greedy, 400u);
    EXPECT_EQ(greedy, table.pool.user_room() - (ProcessPool::KEPT_FLOORS * FLOOR));

    // The ninth user who signs in beside eight that fill the table still finds his floor, and root his reserve.
    for (uint32_t uid = 1001; uid <= 1008; ++uid)
        EXPECT_EQ(table.fill(uid), FLOOR) << uid;
    EXPECT_EQ(table.fill(1000), 0u);
    EXPECT_EQ(table.fill(ROOT), table.pool.system_reserve());

    // Once the pool is full, nobody enters, root included.
    EXPECT_EQ(table.total(), table.pool.capacity());
    EXPECT_FALSE(table.admits(ROOT));
    EXPECT_FALSE(table.admits(1001));
}

TEST(ProcessPool, WhatTheGreedyGivesBackGoesToTheUserWhoWaitsAndThenToOneMoreToCome) {
    Table table{ProcessPool::for_machine(512ull << 20, 1024)};
    table.fill(1000);
    for (uint32_t uid = 1001; uid <= 1008; ++uid)
        table.fill(uid);

    // A tenth finds the table full, and waits for the greedy's programs to end: those places are his, not the
    // greedy's again.
    EXPECT_EQ(table.fill(1009), 0u);
    table.end(1000, FLOOR);
    EXPECT_EQ(table.fill(1000), 0u);
    EXPECT_EQ(table.fill(1009), FLOOR);

    // When more end, the greedy takes them again, all but a floor for whoever comes next.
    table.end(1000, 100);
    EXPECT_EQ(table.fill(1000), 100 - FLOOR);
    EXPECT_EQ(table.fill(1010), FLOOR);
}

TEST(ProcessPool, TwoGreedyUsersShareWhatTheFloorsLeave) {
    Table table{ProcessPool::for_machine(512ull << 20, 1024)};
    size_t first = 0;
    size_t second = 0;
    // Each forks one at a time, side by side, until neither gets more.
    for (bool entered = true; entered;) {
        const size_t before = first + second;
        first += table.fill(1000, 1);
        second += table.fill(1001, 1);
        entered = first + second > before;
    }
    EXPECT_EQ(first + second, table.pool.user_room() - ProcessPool::KEPT_FLOORS * FLOOR + FLOOR);
    EXPECT_LE(first > second ? first - second : second - first, 1u);
    for (uint32_t uid = 1002; uid < 1002 + ProcessPool::KEPT_FLOORS - 1; ++uid)
        EXPECT_EQ(table.fill(uid), FLOOR) << uid;
}

TEST(ProcessPool, ManyUsersEachKeepAFloorThatShrinksSoThatAllOfThemFit) {
    Table table{ProcessPool::for_machine(512ull << 20, 1024)};
    constexpr uint32_t USERS = 100;
    const size_t each = table.pool.floor(USERS);
    ASSERT_LT(each, FLOOR);
    ASSERT_GT(each, 0u);

    // A greedy one first, then the others one by one, each wanting that many, the greedy trying for more after each.
    table.fill(1000);
    for (uint32_t uid = 1001; uid < 1000 + USERS; ++uid) {
        table.fill(uid, each);
        table.fill(1000);
    }
    // Those who came while the greedy's places were held got their floors; the later ones waited for them.
    size_t floored = 0;
    for (uint32_t uid = 1001; uid < 1000 + USERS; ++uid)
        floored += table.held[uid] >= each ? 1 : 0;
    EXPECT_GE(floored, ProcessPool::KEPT_FLOORS);
    // As the greedy's programs end one by one, each place goes to one who waits, never back to the greedy.
    const auto someone_waits = [&] {
        for (uint32_t uid = 1001; uid < 1000 + USERS; ++uid)
            if (table.held[uid] < each)
                return true;
        return false;
    };
    while (someone_waits()) {
        ASSERT_GT(table.held[1000], each);
        table.end(1000, 1);
        for (uint32_t uid = 1001; uid < 1000 + USERS; ++uid)
            table.fill(uid, each - std::min(table.held[uid], each));
        ASSERT_EQ(table.fill(1000), 0u);
    }
    for (uint32_t uid = 1000; uid < 1000 + USERS; ++uid)
        EXPECT_GE(table.held[uid], each) << uid;
}

TEST(ProcessPool, RootsProgramsTakeWhatIsLeftAndUsersStillGetTheirFloorsBeside) {
    Table table{ProcessPool{200}};
    EXPECT_EQ(table.fill(ROOT, 150), 150u);
    // What root leaves goes to floors first: nobody goes beyond his own while another's is not yet taken.
    EXPECT_EQ(table.fill(1000, 10), 10u);
    EXPECT_EQ(table.fill(1001), FLOOR);
    EXPECT_EQ(table.fill(1002), FLOOR);
    EXPECT_EQ(table.fill(1003), 200 - 150 - 10 - 2 * FLOOR);
    EXPECT_FALSE(table.admits(1004));
    EXPECT_FALSE(table.admits(ROOT));
}

TEST(ProcessPool, ASmallMachineGivesEveryOneOfNineUsersASmallerFloor) {
    Table table{ProcessPool::for_machine(48ull << 20, 1024)};
    ASSERT_LT(table.pool.floor(1), FLOOR);
    EXPECT_EQ(table.fill(1000), table.pool.user_room() - ProcessPool::KEPT_FLOORS * table.pool.floor(1));
    for (uint32_t uid = 1001; uid <= 1008; ++uid)
        EXPECT_GE(table.fill(uid), table.pool.floor(9)) << uid;
    EXPECT_GT(table.pool.floor(9), 0u);
}

} // namespace
