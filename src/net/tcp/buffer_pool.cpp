#include "net/tcp/buffer_pool.h"

#include <algorithm>

namespace net::tcp {

BufferAccount::~BufferAccount() {
    give_back(in_order_, Use::InOrder);
    give_back(out_of_order_, Use::OutOfOrder);
}

bool BufferAccount::take(size_t bytes, Use use) {
    if (bytes == 0)
        return true;

    const BufferPool::Limits limits = pool_.limits_;
    if (bytes > limits.budget - std::min(pool_.used_, limits.budget))
        return false;
    if (pool_.used_ + bytes > limits.pressure && (use == Use::OutOfOrder || held() + bytes > share()))
        return false;

    if (held() == 0) {
        ++pool_.holders_;
        ++pool_.peers_[peer_].holders;
    }
    pool_.peers_[peer_].held += bytes;
    pool_.used_ += bytes;
    if (use == Use::OutOfOrder) {
        out_of_order_ += bytes;
        pool_.out_of_order_ += bytes;
    } else {
        in_order_ += bytes;
    }
    return true;
}

void BufferAccount::give_back(size_t bytes, Use use) {
    size_t& mine = use == Use::OutOfOrder ? out_of_order_ : in_order_;
    bytes = std::min(bytes, mine);
    if (bytes == 0)
        return;

    mine -= bytes;
    pool_.used_ -= bytes;
    if (use == Use::OutOfOrder)
        pool_.out_of_order_ -= bytes;

    const auto peer = pool_.peers_.find(peer_);
    peer->second.held -= bytes;
    if (held() == 0) {
        --pool_.holders_;
        --peer->second.holders;
    }
    if (peer->second.holders == 0)
        pool_.peers_.erase(peer);
}

// The pressure mark shared out equally among the peers that hold memory, this one counted whether or not it does, and
// a peer's part equally among its connections that hold any.
size_t BufferAccount::share() const {
    const auto peer = pool_.peers_.find(peer_);
    const bool peer_holds = peer != pool_.peers_.end();
    const size_t peers = pool_.peers_.size() + (peer_holds ? 0 : 1);
    const size_t connections = (peer_holds ? peer->second.holders : 0) + (held() == 0 ? 1 : 0);
    return std::max(pool_.limits_.pressure / peers / connections, BufferPool::SMALLEST_SHARE);
}

} // namespace net::tcp
