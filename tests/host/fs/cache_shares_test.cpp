#include <gtest/gtest.h>
#include <vector>

#include "fs/cache_shares.h"

namespace {

using fs::CacheShares;
using Account = CacheShares::Account;

// A cache of `capacity` entries, full, where the owners take turns to put in one entry more, each taking the first
// that he may of what the others hold: the worst order for those who hold little.
struct Cache {
    CacheShares shares;
    std::vector<Account> entries; // the account of each entry held

    Cache(size_t capacity, size_t floor) : shares(capacity, floor) {}

    // One entry of `owner`, into an empty place or in the place of the first entry that he may take.
    bool put(uint32_t owner) {
        const Account account = shares.account_of(owner);
        if (entries.size() < shares.capacity()) {
            entries.push_back(account);
            shares.charge(account);
            return true;
        }
        for (Account& held : entries) {
            if (held != account && shares.may_take(held, account)) {
                shares.uncharge(held);
                shares.charge(account);
                held = account;
                return true;
            }
        }
        return false;
    }

    size_t held_by(uint32_t owner) { return shares.held(shares.account_of(owner)); }
};

TEST(CacheShares, AFloodLeavesEachUsersFloorAndTheSystemsReserve) {
    Cache cache{1000, 100};
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(cache.put(1000));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(cache.put(CacheShares::SYSTEM));
    for (int i = 0; i < 5000; ++i)
        cache.put(1001); // the flood
    EXPECT_EQ(cache.held_by(1000), 50u);
    EXPECT_EQ(cache.held_by(CacheShares::SYSTEM), cache.shares.system_reserve());
    EXPECT_EQ(cache.held_by(1001), 1000 - 50 - cache.shares.system_reserve());

    // What a user holds beyond his floor goes by use, like anyone's.
    for (int i = 0; i < 500; ++i)
        cache.put(1000);
    EXPECT_GT(cache.held_by(1000), 100u);
    for (int i = 0; i < 5000; ++i)
        cache.put(1001);
    EXPECT_EQ(cache.held_by(1000), cache.shares.user_floor());
}

TEST(CacheShares, TheFloorIsSharedAmongTheUsersWhoHoldAndOneToCome) {
    Cache cache{800, 1000};
    EXPECT_EQ(cache.shares.user_floor(), (800 - 100) / 1);
    for (uint32_t uid = 1000; uid < 1006; ++uid) {
        for (int i = 0; i < 1000; ++i)
            cache.put(uid);
    }
    // Six users: each keeps the room divided by seven, and what the last one took, he took from the others' excess.
    const size_t each = (800 - 100) / 7;
    EXPECT_EQ(cache.shares.user_floor(), each);
    for (uint32_t uid = 1000; uid < 1006; ++uid)
        EXPECT_GE(cache.held_by(uid), each) << uid;

    // Past the accounts counted apart, the rest share one: the floors still hold for those who have their own.
    for (uint32_t uid = 2000; uid < 2000 + CacheShares::ACCOUNTS; ++uid)
        cache.put(uid);
    EXPECT_EQ(cache.shares.account_of(2000 + CacheShares::ACCOUNTS - 1), CacheShares::SHARED_ACCOUNT);
    for (uint32_t uid = 1000; uid < 1006; ++uid)
        EXPECT_GE(cache.held_by(uid), cache.shares.user_floor()) << uid;
}

TEST(CacheShares, AnAccountThatHoldsNothingGoesToTheNextOwner) {
    CacheShares shares{100, 10};
    const Account first = shares.account_of(1000);
    shares.charge(first, 3);
    EXPECT_EQ(shares.account_of(1000, first), first);
    EXPECT_NE(shares.account_of(1001), first);
    shares.uncharge(first, 3);
    EXPECT_EQ(shares.account_of(1002), first);
    EXPECT_EQ(shares.held(first), 0u);
}

} // namespace
