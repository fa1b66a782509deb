// How the lookup caches (the entries, the walks, each volume's name indexes) share their room among the owners whose
// walks fill them, so that one program that walks through many thousands of folders cannot push out what every other
// program uses. An owner is the uid that a walk is for, as in the process table and the volumes' reserved blocks: a
// user's programs share one account, so that forking gives him no second floor; root's walks and the kernel's own are
// the system's.
//
// Every entry is charged to the owner who last used it. The system's entries, up to an eighth of the room, are its
// reserve, which no user's traffic takes; each user's, up to his floor, are kept from every other owner's traffic.
// The floor is `floor` entries, or the rest of the room divided among the users who hold entries and one more to
// come where that is less. What lies beyond an owner's floor goes by use, as before. Pure, so that the host tests it;
// each cache keeps one under its own lock.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace fs {

class CacheShares {
public:
    using Owner = uint32_t;
    // Where an entry's charge is kept: one per owner that holds entries.
    using Account = uint8_t;

    static constexpr Owner SYSTEM = 0; // root, and the kernel's own walks
    static constexpr Account SYSTEM_ACCOUNT = 0;
    // Owners counted each on their own; past that many at once, the rest share one account and its floor.
    static constexpr size_t ACCOUNTS = 64;
    static constexpr Account SHARED_ACCOUNT = ACCOUNTS - 1;
    static constexpr size_t SYSTEM_SHARE_DIVISOR = 8;

    constexpr CacheShares(size_t capacity, size_t floor) : capacity_(capacity), floor_(floor) {}

    // The room grew.
    constexpr void set_capacity(size_t capacity) { capacity_ = capacity; }
    constexpr size_t capacity() const { return capacity_; }
    constexpr size_t system_reserve() const { return capacity_ / SYSTEM_SHARE_DIVISOR; }

    // What each user's entries are kept up to while `users` users hold entries.
    constexpr size_t user_floor() const { return std::min(floor_, (capacity_ - system_reserve()) / (users_ + 1)); }

    // The account of `owner`, opened if he has none; `hint` is where it was the last time, and is tried first.
    constexpr Account account_of(Owner owner, Account hint = SYSTEM_ACCOUNT) {
        if (owner == SYSTEM)
            return SYSTEM_ACCOUNT;
        if (hint != SYSTEM_ACCOUNT && hint != SHARED_ACCOUNT && accounts_[hint].open && accounts_[hint].owner == owner)
            return hint;
        Account free = SHARED_ACCOUNT;
        for (Account at = 1; at < SHARED_ACCOUNT; ++at) {
            if (accounts_[at].open && accounts_[at].owner == owner)
                return at;
            if (free == SHARED_ACCOUNT && accounts_[at].held == 0)
                free = at;
        }
        if (free != SHARED_ACCOUNT)
            accounts_[free] = {owner, 0, true};
        return free;
    }

    constexpr void charge(Account account, size_t count = 1) {
        Share& share = accounts_[account];
        if (account != SYSTEM_ACCOUNT && share.held == 0 && count != 0) {
            ++users_;
            share.open = true;
        }
        share.held += count;
    }

    constexpr void uncharge(Account account, size_t count = 1) {
        Share& share = accounts_[account];
        const bool held = share.held != 0;
        share.held -= std::min(count, share.held);
        if (account != SYSTEM_ACCOUNT && held && share.held == 0) {
            --users_;
            share.open = false;
        }
    }

    // An entry that `asker` used moves to his account.
    constexpr void move(Account& charged, Account asker, size_t count = 1) {
        if (charged == asker)
            return;
        uncharge(charged, count);
        charge(asker, count);
        charged = asker;
    }

    // Whether an entry of `size` charged to `holder` may go to make room for one of `asker`: what the holder keeps
    // after it still covers his floor.
    constexpr bool may_take(Account holder, Account asker, size_t size = 1) const {
        if (holder == asker)
            return true;
        const size_t kept = holder == SYSTEM_ACCOUNT ? system_reserve() : user_floor();
        return accounts_[holder].held >= kept + size;
    }

    constexpr size_t held(Account account) const { return accounts_[account].held; }

private:
    struct Share {
        Owner owner = SYSTEM;
        size_t held = 0;
        bool open = false;
    };

    size_t capacity_;
    size_t floor_;
    size_t users_ = 0; // accounts of users that hold entries
    std::array<Share, ACCOUNTS> accounts_{};
};

} // namespace fs
