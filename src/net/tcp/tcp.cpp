#include "net/tcp/tcp.h"

#include <algorithm>
#include <ranges>

#include "base/try.h"

namespace net::tcp {
namespace {

// The map's value under that id, or null.
auto* lookup(auto& map, Id id) {
    const auto entry = map.find(id);
    return entry == map.end() ? nullptr : &entry->second;
}

} // namespace

Result<Id> Tcp::connect(uint64_t now, wire::Ipv4 remote, uint16_t port, uint32_t iss) {
    const auto is_free = [&](uint16_t candidate) {
        const auto holds_it = [&](const Tcb& tcb) { return tcb.local_port == candidate && !tcb.listener; };
        return !listener_on(candidate) && std::ranges::none_of(std::views::values(connections_), holds_it);
    };
    const uint16_t local_port = TRY_OR(EphemeralPorts::any_free(random_(), is_free), Error::AddressInUse);

    const Id id = take_id();
    connections_.try_emplace(id, outbox_, pool_, remote, port, local_port, iss).first->second.open_actively(now);
    return id;
}

Result<Id> Tcp::listen(uint16_t port) {
    if (port == 0 || listener_on(port))
        return std::unexpected(Error::AddressInUse);

    const Id id = take_id();
    listeners_.emplace(id, Listener{port});
    return id;
}

Result<Id> Tcp::accept(Id listener) {
    Listener* listening = lookup(listeners_, listener);
    if (!listening)
        return std::unexpected(Error::UnknownSocket);
    if (listening->queue.empty())
        return std::unexpected(Error::WouldBlock);

    const Id id = listening->queue.front();
    listening->queue.pop_front();
    connections_.at(id).listener.reset();
    return id;
}

Result<size_t> Tcp::send(uint64_t now, Id id, base::Bytes data) {
    Tcb* tcb = lookup(connections_, id);
    return tcb ? tcb->send(now, data) : std::unexpected(Error::UnknownSocket);
}

Result<Received> Tcp::receive(uint64_t now, Id id, size_t max) {
    Tcb* tcb = lookup(connections_, id);
    return tcb ? tcb->receive(now, max) : std::unexpected(Error::UnknownSocket);
}

void Tcp::close(uint64_t now, Id id) {
    using enum State;

    if (listeners_.erase(id) != 0) {
        std::erase_if(connections_, [&](auto& entry) {
            Tcb& unaccepted = entry.second;
            if (unaccepted.listener != id)
                return false;
            unaccepted.abort();
            return true;
        });
        return;
    }

    Tcb* tcb = lookup(connections_, id);
    if (!tcb || tcb->orphaned)
        return;

    // A reset tells the peer that not all of its data was read.
    if (tcb->state == Closed || tcb->state == SynSent || !tcb->receive_buffer.empty())
        return abort(id);

    tcb->orphaned = true;
    tcb->close_requested = true;
    tcb->transmit(now);
}

void Tcp::abort(Id id) {
    if (const auto entry = connections_.find(id); entry != connections_.end()) {
        entry->second.abort();
        erase(entry);
    }
}

void Tcp::input(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& segment) {
    const auto entry = std::ranges::find_if(connections_, [&](const auto& candidate) {
        const Tcb& tcb = candidate.second;
        return tcb.local_port == segment.destination_port && tcb.remote == source &&
               tcb.remote_port == segment.source_port && tcb.state != State::Closed;
    });
    if (entry == connections_.end())
        return input_without_connection(now, source, segment);
    input_to(entry, now, segment);
}

void Tcp::path_too_big(uint64_t now, wire::Ipv4 remote, base::Bytes quoted_header, uint16_t mtu) {
    base::Reader in{quoted_header};
    const auto local_port = in.be<uint16_t>();
    const auto remote_port = in.be<uint16_t>();
    const auto seq = in.be<uint32_t>();
    if (!local_port || !remote_port || !seq)
        return;

    const auto entry = std::ranges::find_if(connections_, [&](const auto& candidate) {
        const Tcb& tcb = candidate.second;
        return tcb.local_port == *local_port && tcb.remote == remote && tcb.remote_port == *remote_port;
    });
    if (entry != connections_.end())
        entry->second.path_too_big(now, *seq, mtu);
}

void Tcp::input_to(Connections::iterator entry, uint64_t now, const wire::TcpSegment& segment) {
    auto& [id, tcb] = *entry;
    const bool was_opening = tcb.is_opening();
    tcb.input(now, segment);
    give_up_out_of_order_under_pressure();

    if (tcb.is_garbage())
        return (void)erase(entry);
    if (!tcb.listener || !was_opening || tcb.is_opening())
        return;

    // Cookies let more handshakes finish than the queue holds.
    std::deque<Id>& queue = listeners_.at(*tcb.listener).queue;
    if (queue.size() < BACKLOG)
        return queue.push_back(id);
    outbox_.send_reset_for(tcb.remote, segment);
    erase(entry);
}

void Tcp::input_without_connection(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& segment) {
    using wire::ACK, wire::RST, wire::SYN;

    const auto listener = listener_on(segment.destination_port);
    if (listener && segment.has(ACK) && !segment.has(RST | SYN)) {
        if (const auto opening = cookies_.check(now, source, segment))
            return open_from_cookie(now, *listener, source, segment, *opening);
    }
    if (!listener || segment.has(ACK))
        return outbox_.send_reset_for(source, segment);
    if (segment.has(RST) || !segment.has(SYN))
        return;

    // Forged SYNs alone can fill the backlog, and their handshakes take a minute to give up. Beyond it, a peer that
    // answers from its true address is let in by a cookie, unless the queue of accepted handshakes is full itself.
    const size_t unaccepted = std::ranges::count(std::views::values(connections_), listener, &Tcb::listener);
    if (unaccepted >= BACKLOG) {
        if (listeners_.at(*listener).queue.size() < BACKLOG)
            answer_with_cookie(now, source, segment);
        return;
    }

    Tcb& tcb =
        connections_
            .try_emplace(take_id(), outbox_, pool_, source, segment.source_port, segment.destination_port, random_())
            .first->second;
    tcb.listener = listener;
    tcb.open_passively(now, segment);
}

void Tcp::answer_with_cookie(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& syn) {
    Tcb{outbox_, pool_, source, syn.source_port, syn.destination_port, cookies_.make(now, source, syn)}
        .open_passively(now, syn);
}

void Tcp::open_from_cookie(uint64_t now, Id listener, wire::Ipv4 source, const wire::TcpSegment& segment,
                           const SynCookies::Opening& opening) {
    if (listeners_.at(listener).queue.size() >= BACKLOG)
        return outbox_.send_reset_for(source, segment);

    wire::TcpSegment syn{{.source_port = segment.source_port,
                          .destination_port = segment.destination_port,
                          .seq = opening.peer_iss,
                          .flags = wire::SYN,
                          .window = segment.window,
                          .mss = opening.mss,
                          .wscale = opening.wscale}};
    const auto entry =
        connections_
            .try_emplace(take_id(), outbox_, pool_, source, segment.source_port, segment.destination_port, opening.iss)
            .first;
    entry->second.listener = listener;
    entry->second.open_from_cookie(syn);
    input_to(entry, now, segment);
}

bool Tcp::poll(uint64_t now) {
    bool some_ended = false;
    for (auto entry = connections_.begin(); entry != connections_.end();) {
        Tcb& tcb = entry->second;
        if (tcb.state != State::Closed) {
            tcb.poll(now);
            some_ended |= tcb.state == State::Closed;
        }
        entry = tcb.is_garbage() ? erase(entry) : std::next(entry);
    }
    return some_ended;
}

bool Tcp::readable(Id id) const {
    const Tcb* tcb = connection(id);
    return !tcb || tcb->readable();
}

bool Tcp::can_send(Id id) const {
    const Tcb* tcb = connection(id);
    return !tcb || tcb->can_send();
}

bool Tcp::can_accept(Id listener) const {
    const Listener* listening = lookup(listeners_, listener);
    return listening && !listening->queue.empty();
}

std::optional<State> Tcp::state(Id id) const {
    if (const Tcb* tcb = connection(id))
        return tcb->state;
    return listeners_.contains(id) ? std::optional(State::Listen) : std::nullopt;
}

const Tcb* Tcp::connection(Id id) const {
    return lookup(connections_, id);
}

std::vector<SocketInfo> Tcp::sockets() const {
    std::vector<SocketInfo> rows;
    for (const auto& [id, listener] : listeners_) {
        rows.push_back(
            {.id = id, .state = State::Listen, .local_port = listener.port, .receive_queue = listener.queue.size()});
    }
    for (const auto& [id, tcb] : connections_) {
        rows.push_back({.id = id,
                        .state = tcb.state,
                        .local_port = tcb.local_port,
                        .remote = tcb.remote,
                        .remote_port = tcb.remote_port,
                        .send_queue = tcb.send_buffer.size(),
                        .receive_queue = tcb.receive_buffer.size(),
                        .srtt = tcb.srtt,
                        .rto = tcb.rto,
                        .cwnd = tcb.cwnd,
                        .retransmissions = tcb.retransmissions});
    }
    return rows;
}

Id Tcp::take_id() {
    while (next_id_ == 0 || state(next_id_)) // only once the counter has wrapped
        ++next_id_;
    return next_id_++;
}

std::optional<Id> Tcp::listener_on(uint16_t port) const {
    for (const auto& [id, listener] : listeners_) {
        if (listener.port == port)
            return id;
    }
    return std::nullopt;
}

// What waits out of order is the first to go when memory is short: it was never acknowledged, so the peers send it
// again. Once it is gone, the pool takes no more of it until the pressure is off.
void Tcp::give_up_out_of_order_under_pressure() {
    if (!pool_.under_pressure() || pool_.used_out_of_order() == 0)
        return;
    for (auto& [id, tcb] : connections_)
        tcb.out_of_order.clear();
}

// Also takes it out of its listener's queue, so that `accept` never hands out a connection that is gone.
Tcp::Connections::iterator Tcp::erase(Connections::iterator entry) {
    if (const auto listener = entry->second.listener)
        std::erase(listeners_.at(*listener).queue, entry->first);
    return connections_.erase(entry);
}

} // namespace net::tcp
