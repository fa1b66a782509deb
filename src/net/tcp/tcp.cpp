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

// Beyond this many, whoever waits looks again.
constexpr size_t MOST_CHANGES_KEPT = 4096;

} // namespace

// A port that a listener or a connection of ours holds is never taken. One that the peer may still hold in TIME-WAIT
// from before would make it answer our SYN with an acknowledgment of the old connection, and the handshake would
// wait for its next try; such a port is taken only when there is no other.
Result<Id> Tcp::connect(uint64_t now, wire::Ipv4 remote, uint16_t port, uint32_t iss) {
    std::set<uint16_t> held;
    for (const auto& [id, listener] : listeners_)
        held.insert(listener.port);
    for (const auto& [id, tcb] : connections_) {
        if (!tcb.listener)
            held.insert(tcb.local_port);
    }
    peer_time_waits_.forget_ended(now);
    const auto is_free = [&](uint16_t candidate) {
        return !held.contains(candidate) && !peer_time_waits_.holds({remote, port, candidate});
    };
    const auto is_ours_free = [&](uint16_t candidate) { return !held.contains(candidate); };
    const auto chosen = ports_.take(remote, port, is_free);
    const uint16_t local_port = TRY_OR(chosen ? chosen : ports_.take(remote, port, is_ours_free), Error::AddressInUse);
    if (!pool_.can_keep_floor(remote))
        return std::unexpected(Error::WouldBlock);

    const auto entry = add(std::nullopt, remote, port, local_port, iss);
    const Readiness before = readiness(entry->second);
    entry->second.open_actively(now);
    settle(entry, before);
    return entry->first;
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
    --listening->tagged;
    connections_.at(id).listener.reset();
    return id;
}

Result<size_t> Tcp::send(uint64_t now, Id id, base::Bytes data) {
    const auto entry = connections_.find(id);
    if (entry == connections_.end())
        return std::unexpected(Error::UnknownSocket);
    const Readiness before = readiness(entry->second);
    const auto sent = entry->second.send(now, data);
    settle(entry, before);
    return sent;
}

Result<Received> Tcp::receive(uint64_t now, Id id, size_t max) {
    const auto entry = connections_.find(id);
    if (entry == connections_.end())
        return std::unexpected(Error::UnknownSocket);
    const Readiness before = readiness(entry->second);
    auto received = entry->second.receive(now, max);
    settle(entry, before);
    return received;
}

void Tcp::close(uint64_t now, Id id) {
    using enum State;

    if (listeners_.contains(id)) {
        for (auto entry = connections_.begin(); entry != connections_.end();) {
            if (entry->second.listener != id) {
                ++entry;
                continue;
            }
            entry->second.abort();
            entry = erase(entry);
        }
        listeners_.erase(id);
        changed(id);
        return;
    }

    const auto entry = connections_.find(id);
    if (entry == connections_.end() || entry->second.orphaned)
        return;

    // A reset tells the peer that not all of its data was read.
    Tcb& tcb = entry->second;
    if (tcb.state == Closed || tcb.state == SynSent || !tcb.receive_buffer.empty())
        return abort(id);

    const Readiness before = readiness(tcb);
    tcb.orphaned = true;
    tcb.close_requested = true;
    tcb.transmit(now);
    settle(entry, before);
}

void Tcp::abort(Id id) {
    if (const auto entry = connections_.find(id); entry != connections_.end()) {
        entry->second.abort();
        erase(entry);
    }
}

void Tcp::input(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& segment) {
    const auto id = index_.find({source, segment.source_port, segment.destination_port});
    if (!id)
        return input_without_connection(now, source, segment);
    input_to(connections_.find(*id), now, segment);
}

void Tcp::path_too_big(uint64_t now, wire::Ipv4 remote, base::Bytes quoted_header, uint16_t mtu) {
    base::Reader in{quoted_header};
    const auto local_port = in.be<uint16_t>();
    const auto remote_port = in.be<uint16_t>();
    const auto seq = in.be<uint32_t>();
    if (!local_port || !remote_port || !seq)
        return;

    const auto id = index_.find({remote, *remote_port, *local_port});
    if (!id)
        return;
    const auto entry = connections_.find(*id);
    const Readiness before = readiness(entry->second);
    entry->second.path_too_big(now, *seq, mtu);
    settle(entry, before);
}

void Tcp::input_to(Connections::iterator entry, uint64_t now, const wire::TcpSegment& segment) {
    auto& [id, tcb] = *entry;
    const Readiness before = readiness(tcb);
    const bool was_opening = tcb.is_opening();
    tcb.input(now, segment);
    give_up_out_of_order_under_pressure();

    if (tcb.listener && was_opening && !tcb.is_opening() && !tcb.is_garbage()) {
        // Cookies let more handshakes finish than the queue holds.
        std::deque<Id>& queue = listeners_.at(*tcb.listener).queue;
        if (queue.size() >= BACKLOG) {
            outbox_.send_reset_for(tcb.remote, segment);
            return (void)erase(entry);
        }
        queue.push_back(id);
        changed(*tcb.listener);
    }
    settle(entry, before);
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
    const Listener& listening = listeners_.at(*listener);
    if (listening.tagged >= BACKLOG) {
        if (listening.queue.size() < BACKLOG)
            answer_with_cookie(now, source, segment);
        return;
    }
    // Without its floor the connection could stall for good; the peer tries again.
    if (!pool_.can_keep_floor(source))
        return;

    const auto entry = add(listener, source, segment.source_port, segment.destination_port, random_());
    const Readiness before = readiness(entry->second);
    entry->second.open_passively(now, segment);
    settle(entry, before);
}

void Tcp::answer_with_cookie(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& syn) {
    Tcb{outbox_, pool_, source, syn.source_port, syn.destination_port, cookies_.make(now, source, syn)}
        .open_passively(now, syn);
}

void Tcp::open_from_cookie(uint64_t now, Id listener, wire::Ipv4 source, const wire::TcpSegment& segment,
                           const SynCookies::Opening& opening) {
    if (listeners_.at(listener).queue.size() >= BACKLOG)
        return outbox_.send_reset_for(source, segment);
    if (!pool_.can_keep_floor(source))
        return;

    wire::TcpSegment syn{{.source_port = segment.source_port,
                          .destination_port = segment.destination_port,
                          .seq = opening.peer_iss,
                          .flags = wire::SYN,
                          .window = segment.window,
                          .mss = opening.mss,
                          .wscale = opening.wscale}};
    const auto entry = add(listener, source, segment.source_port, segment.destination_port, opening.iss);
    entry->second.open_from_cookie(syn);
    input_to(entry, now, segment);
}

bool Tcp::poll(uint64_t now) {
    std::vector<Id> due;
    for (auto timer = timers_.begin(); timer != timers_.end() && timer->first <= now; ++timer)
        due.push_back(timer->second);

    bool some_ended = false;
    for (const Id id : due) {
        const auto entry = connections_.find(id);
        if (entry == connections_.end())
            continue;
        Tcb& tcb = entry->second;
        const Readiness before = readiness(tcb);
        if (tcb.state != State::Closed) {
            tcb.poll(now);
            some_ended |= tcb.state == State::Closed;
        }
        settle(entry, before);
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

template <class... Arguments>
Tcp::Connections::iterator Tcp::add(std::optional<Id> listener, Arguments&&... arguments) {
    const Id id = take_id();
    const auto entry = connections_.try_emplace(id, outbox_, pool_, std::forward<Arguments>(arguments)...).first;
    entry->second.listener = listener;
    if (listener)
        ++listeners_.at(*listener).tagged;
    index_.insert(tuple_of(entry->second), id);
    return entry;
}

// After any step of a connection: those who wait for it hear of a change, a closed one leaves the index, one that
// nobody will ask about again goes, and its timer goes where its next deadline is.
void Tcp::settle(Connections::iterator entry, Readiness before) {
    auto& [id, tcb] = *entry;
    if (readiness(tcb) != before)
        changed(id);
    if (tcb.is_garbage())
        return (void)erase(entry);
    if (tcb.state == State::Closed)
        index_.erase(tuple_of(tcb), id);
    if (tcb.snd_max != tcb.snd_una && tcb.state != State::Closed)
        sending_.insert(id);
    else
        sending_.erase(id);

    const std::optional<uint64_t> next = tcb.next_deadline();
    if (next == tcb.scheduled)
        return;
    if (tcb.scheduled)
        timers_.erase({*tcb.scheduled, id});
    tcb.scheduled = next;
    if (next)
        timers_.emplace(*next, id);
}

void Tcp::changed(Id id) {
    if (changes_.all)
        return;
    if (changes_.ids.size() >= MOST_CHANGES_KEPT)
        changes_ = {{}, true};
    else
        changes_.ids.push_back(id);
}

// Also takes it out of its listener's queue, so that `accept` never hands out a connection that is gone.
Tcp::Connections::iterator Tcp::erase(Connections::iterator entry) {
    const auto& [id, tcb] = *entry;
    if (tcb.listener) {
        if (const auto listener = listeners_.find(*tcb.listener); listener != listeners_.end()) {
            std::erase(listener->second.queue, id);
            --listener->second.tagged;
        }
    }
    index_.erase(tuple_of(tcb), id);
    if (tcb.peer_lingers_from)
        peer_time_waits_.add(tuple_of(tcb), *tcb.peer_lingers_from + PEER_TIME_WAIT_MS);
    sending_.erase(id);
    if (tcb.scheduled)
        timers_.erase({*tcb.scheduled, id});
    changed(id);
    return connections_.erase(entry);
}

void Tcp::PeerTimeWaits::add(const FourTuple& tuple, uint64_t until) {
    if (ends_.size() >= MOST)
        forget_oldest();
    until_[key_of(tuple)] = until;
    ends_.emplace_back(until, key_of(tuple));
}

void Tcp::PeerTimeWaits::forget_ended(uint64_t now) {
    while (!ends_.empty() && ends_.front().first <= now)
        forget_oldest();
}

// Unless a later end of the same tuple has taken its place.
void Tcp::PeerTimeWaits::forget_oldest() {
    const auto [until, key] = ends_.front();
    ends_.pop_front();
    if (const auto entry = until_.find(key); entry != until_.end() && entry->second == until)
        until_.erase(entry);
}

} // namespace net::tcp
