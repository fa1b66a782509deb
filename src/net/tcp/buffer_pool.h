// The kernel memory that TCP holds for peers and programs: every buffer of every connection is drawn through a
// `BufferAccount`, which charges the connection and its peer in the one `BufferPool` of the engine. The pool has a
// budget that it never passes and a pressure mark: below the mark each connection takes what its own bounds allow;
// above it data that arrived out of order is refused (and what is held goes first), and a connection takes only its
// share, the pool's mark divided among the peers that hold memory and each peer's among its connections. So one peer
// with many connections fills no more than its part, and the rest of the machine's memory stays for everything else.
// Like the engine, it runs under the stack's lock.
#pragma once

#include <cstddef>
#include <map>

#include "net/address.h"

namespace net::tcp {

// What the memory is for: data that arrived out of order is the first to be refused and given up.
enum class Use : uint8_t { InOrder, OutOfOrder };

struct BufferLimits {
    size_t budget;   // never passed
    size_t pressure; // from here on, shares and no out-of-order data

    // A sixteenth of the machine's memory, and three quarters of that before the shares apply.
    static constexpr BufferLimits for_memory(uint64_t bytes) {
        const size_t budget = bytes / 16;
        return {budget, budget / 4 * 3};
    }
};

class BufferPool {
public:
    using Limits = BufferLimits;

    static constexpr Limits DEFAULT = Limits::for_memory(512ull << 20);

    // What any connection may hold whatever its share, so that none is shut out while the budget lasts.
    static constexpr size_t SMALLEST_SHARE = 8 * 1024;

    explicit BufferPool(Limits limits = DEFAULT) : limits_(limits) {}
    BufferPool(const BufferPool&) = delete;

    size_t used() const { return used_; }
    size_t used_out_of_order() const { return out_of_order_; }
    bool under_pressure() const { return used_ >= limits_.pressure; }
    Limits limits() const { return limits_; }

private:
    friend class BufferAccount;

    struct Peer {
        size_t held = 0;
        size_t holders = 0; // its accounts that hold anything
    };

    Limits limits_;
    size_t used_ = 0;
    size_t out_of_order_ = 0;
    size_t holders_ = 0;
    std::map<wire::Ipv4, Peer> peers_; // only those that hold memory
};

// One connection's part of the pool. It gives everything back when it goes.
class BufferAccount {
public:
    BufferAccount(BufferPool& pool, wire::Ipv4 peer) : pool_(pool), peer_(peer) {}
    BufferAccount(const BufferAccount&) = delete;
    BufferAccount& operator=(const BufferAccount&) = delete;
    ~BufferAccount();

    // Charges the bytes, or nothing when the pool cannot spare them for this use.
    [[nodiscard]] bool take(size_t bytes, Use use);
    void give_back(size_t bytes, Use use);

    size_t held() const { return in_order_ + out_of_order_; }
    bool under_pressure() const { return pool_.under_pressure(); }

private:
    size_t share() const;

    BufferPool& pool_;
    wire::Ipv4 peer_;
    size_t in_order_ = 0;
    size_t out_of_order_ = 0;
};

} // namespace net::tcp
