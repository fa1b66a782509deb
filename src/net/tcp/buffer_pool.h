// The kernel memory that TCP holds for peers and programs: every buffer of every connection is drawn through a
// `BufferAccount`, which charges the connection and its peer in the one `BufferPool` of the engine. The pool has a
// budget that it never passes; the rest of the machine's memory is the system's reserve. Three rules share it out:
// - Every connection has a floor, reserved when it is made: what it holds up to the floor never fails, so a full pool
//   still moves each connection's next segment and takes its program's next write. A connection whose floor the pool
//   cannot keep is refused instead.
// - One peer's connections together never hold more than the peer's share: the budget divided among the peers that
//   hold memory and one more, a peer yet to come, so that whoever arrives finds room. Each connection takes no more
//   than its part of its peer's share. Data that a program never reads stays charged to the peer that sent it.
// - Above the pressure mark, data that arrived out of order is refused, and what is held goes first.
// What a connection may still take is also what its windows offer, so that a peer is never invited to send what would
// be dropped. Like the engine, it runs under the stack's lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>

#include "net/address.h"

namespace net::tcp {

// What the memory is for: data that arrived out of order is the first to be refused and given up.
enum class Use : uint8_t { InOrder, OutOfOrder };

struct BufferLimits {
    size_t budget;   // never passed
    size_t pressure; // from here on, no out-of-order data

    // A sixteenth of the machine's memory, and three quarters of that before the pressure begins.
    static constexpr BufferLimits for_memory(uint64_t bytes) {
        const size_t budget = bytes / 16;
        return {budget, budget / 4 * 3};
    }
};

class BufferPool {
public:
    using Limits = BufferLimits;

    static constexpr Limits DEFAULT = Limits::for_memory(512ull << 20);

    // Each connection's floor: a full segment in each direction, in the rings that hold them.
    static constexpr size_t FLOOR = 8 * 1024;

    explicit BufferPool(Limits limits = DEFAULT) : limits_(limits) {}
    BufferPool(const BufferPool&) = delete;

    // Floors included.
    size_t used() const { return used_; }
    size_t used_out_of_order() const { return out_of_order_; }
    bool under_pressure() const { return used_ >= limits_.pressure; }
    Limits limits() const { return limits_; }

    // What all connections to or from `peer` hold, their floors included.
    size_t held_for(wire::Ipv4 peer) const;

    // Whether a new connection with `peer` would get its floor.
    bool can_keep_floor(wire::Ipv4 peer) const;

private:
    friend class BufferAccount;

    struct Peer {
        size_t charged = 0;
        size_t accounts = 0; // that hold a floor or anything else
    };

    size_t peer_share(const Peer* peer) const;
    Peer* find(wire::Ipv4 peer);
    const Peer* find(wire::Ipv4 peer) const;

    Limits limits_;
    size_t used_ = 0;
    size_t out_of_order_ = 0;
    std::map<wire::Ipv4, Peer> peers_; // only those that hold memory
};

// One connection's part of the pool. It gives everything back when it goes.
class BufferAccount {
public:
    // Reserves the floor when the pool can keep it.
    BufferAccount(BufferPool& pool, wire::Ipv4 peer);
    BufferAccount(const BufferAccount&) = delete;
    BufferAccount& operator=(const BufferAccount&) = delete;
    ~BufferAccount();

    bool has_floor() const { return floor_ != 0; }

    // Charges the bytes, or nothing when the pool cannot spare them for this use.
    [[nodiscard]] bool take(size_t bytes, Use use);
    void give_back(size_t bytes, Use use);

    // How many more bytes of in-order data `take` would grant now.
    size_t spare() const;

    size_t held() const { return in_order_ + out_of_order_; }
    bool under_pressure() const { return pool_.under_pressure(); }

private:
    // What the pool counts for it: at least the floor.
    size_t charged() const { return std::max(in_order_, floor_) + out_of_order_; }
    size_t room(Use use) const;
    size_t connection_share(const BufferPool::Peer* peer) const;
    void charge(size_t extra);
    void uncharge(size_t extra);

    BufferPool& pool_;
    wire::Ipv4 peer_;
    size_t floor_ = 0;
    size_t in_order_ = 0;
    size_t out_of_order_ = 0;
};

} // namespace net::tcp
