#include "net/tcp/buffer_pool.h"

#include <algorithm>

#include "base/math.h"

namespace net::tcp {

size_t BufferPool::held_for(wire::Ipv4 peer) const {
    const Peer* holding = find(peer);
    return holding ? holding->charged : 0;
}

bool BufferPool::can_keep_floor(wire::Ipv4 peer) const {
    const Peer* holding = find(peer);
    return used_ + FLOOR <= limits_.budget && (holding ? holding->charged : 0) + FLOOR <= peer_share(holding);
}

// The budget divided among the peers that hold memory, this one counted whether or not it does, and one more.
size_t BufferPool::peer_share(const Peer* peer) const {
    return limits_.budget / (peers_.size() + (peer ? 0 : 1) + 1);
}

BufferPool::Peer* BufferPool::find(wire::Ipv4 peer) {
    const auto entry = peers_.find(peer);
    return entry == peers_.end() ? nullptr : &entry->second;
}

const BufferPool::Peer* BufferPool::find(wire::Ipv4 peer) const {
    const auto entry = peers_.find(peer);
    return entry == peers_.end() ? nullptr : &entry->second;
}

BufferAccount::BufferAccount(BufferPool& pool, wire::Ipv4 peer) : pool_(pool), peer_(peer) {
    if (!pool_.can_keep_floor(peer_))
        return;
    floor_ = BufferPool::FLOOR;
    charge(floor_);
}

BufferAccount::~BufferAccount() {
    const size_t all = charged();
    pool_.out_of_order_ -= out_of_order_;
    floor_ = in_order_ = out_of_order_ = 0;
    uncharge(all);
}

bool BufferAccount::take(size_t bytes, Use use) {
    const size_t before = charged();
    const size_t extra =
        use == Use::OutOfOrder ? bytes : std::max(in_order_ + bytes, floor_) - std::max(in_order_, floor_);
    if (extra > room(use))
        return false;

    (use == Use::OutOfOrder ? out_of_order_ : in_order_) += bytes;
    if (use == Use::OutOfOrder)
        pool_.out_of_order_ += bytes;
    charge(charged() - before);
    return true;
}

void BufferAccount::give_back(size_t bytes, Use use) {
    size_t& mine = use == Use::OutOfOrder ? out_of_order_ : in_order_;
    bytes = std::min(bytes, mine);
    if (bytes == 0)
        return;

    const size_t before = charged();
    mine -= bytes;
    if (use == Use::OutOfOrder)
        pool_.out_of_order_ -= bytes;
    uncharge(before - charged());
}

size_t BufferAccount::spare() const {
    return base::saturating_sub(floor_, in_order_) + room(Use::InOrder);
}

// Beyond the floor: what the budget, the peer's share and the connection's part of it leave, and for data out of
// order only what lies below the pressure mark.
size_t BufferAccount::room(Use use) const {
    const BufferPool::Limits limits = pool_.limits_;
    const BufferPool::Peer* peer = pool_.find(peer_);
    const size_t room = std::min({base::saturating_sub(limits.budget, pool_.used_),
                                  base::saturating_sub(pool_.peer_share(peer), peer ? peer->charged : 0),
                                  base::saturating_sub(connection_share(peer), charged())});
    return use == Use::OutOfOrder ? std::min(room, base::saturating_sub(limits.pressure, pool_.used_)) : room;
}

// The peer's share divided among its connections that hold memory, this one counted whether or not it does.
size_t BufferAccount::connection_share(const BufferPool::Peer* peer) const {
    const size_t accounts = (peer ? peer->accounts : 0) + (charged() == 0 ? 1 : 0);
    return pool_.peer_share(peer) / std::max<size_t>(accounts, 1);
}

// `extra` has already been added to what it holds.
void BufferAccount::charge(size_t extra) {
    if (extra == 0)
        return;
    BufferPool::Peer& peer = pool_.peers_[peer_];
    if (charged() == extra)
        ++peer.accounts;
    peer.charged += extra;
    pool_.used_ += extra;
}

// `extra` has already been taken from what it holds.
void BufferAccount::uncharge(size_t extra) {
    if (extra == 0)
        return;
    const auto peer = pool_.peers_.find(peer_);
    peer->second.charged -= extra;
    pool_.used_ -= extra;
    if (charged() == 0 && --peer->second.accounts == 0)
        pool_.peers_.erase(peer);
}

} // namespace net::tcp
