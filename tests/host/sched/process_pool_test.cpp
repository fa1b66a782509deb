#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "sched/process_pool.h"

namespace {

using sched::process::ProcessPool;

// A table that enters processes one at a time, as the kernel's does, and says how many of `uid` got in.
struct Table {
    ProcessPool pool;
    std::map<uint32_t, size_t> held;

    size_t fill(uint32_t uid, size_t wanted) {
        size_t entered = 0;
        while (entered < wanted && admits(uid)) {
            ++held[uid];
            ++entered;
        }
        return entered;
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

TEST(ProcessPool, OneUserGetsFarMoreThanAFewHundredButNotTheFloorsOfOthersOrTheSystemsReserve) {
    Table table{ProcessPool::for_machine(512ull << 20, 1024)};
    const size_t greedy = table.fill(1001, 10'000);
    EXPECT_GE(greedy, 400u);
    EXPECT_EQ(greedy, ProcessPool::USER_FLOOR + table.pool.shared_room());

    // Every other user still has his floor, and root the whole reserve besides.
    for (uint32_t uid = 1002; uid < 1002 + ProcessPool::FLOORED_USERS - 1; ++uid)
        EXPECT_EQ(table.fill(uid, 10'000), ProcessPool::USER_FLOOR) << uid;
    EXPECT_GE(table.fill(0, 10'000), table.pool.system_reserve());

    // Once the pool is full, nobody enters, root included.
    EXPECT_FALSE(table.admits(0));
    EXPECT_FALSE(table.admits(1001));
}

TEST(ProcessPool, RootsProgramsTakeWhatIsLeftAndUsersKeepTheirFloorsBeside) {
    Table table{ProcessPool{200}};
    EXPECT_EQ(table.fill(0, 150), 150u);
    // What root leaves is shared by the users, each with his floor while the room lasts.
    EXPECT_EQ(table.fill(1000, 10), 10u);
    EXPECT_EQ(table.fill(1001, 100), 40u);
    EXPECT_FALSE(table.admits(1002));
}

TEST(ProcessPool, ASmallMachineStillGivesEveryUserHisFloor) {
    Table table{ProcessPool::for_machine(48ull << 20, 1024)};
    ASSERT_EQ(table.pool.shared_room(), 0u);
    EXPECT_EQ(table.fill(1001, 1000), ProcessPool::USER_FLOOR);
    EXPECT_EQ(table.fill(1002, 1000), ProcessPool::USER_FLOOR);
}

} // namespace
