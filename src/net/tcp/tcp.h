// The TCP engine: the table of connections and listeners. It has no lock, thread or clock of its own and never blocks.
// After any call, `outgoing` may hold segments for the stack to send.
#pragma once

#include <deque>
#include <map>
#include <set>

#include "net/ports.h"
#include "net/sources.h"
#include "net/tcp/connection_index.h"
#include "net/tcp/syn_cookies.h"
#include "net/tcp/tcb.h"

namespace net::tcp {

// The connections and listeners whose readiness may have changed since they were last taken, so that only those who
// wait for one of them need to look; or everyone, when too many changed to keep count.
struct Changes {
    std::vector<Id> ids;
    bool all = false;
};

class Tcp {
public:
    // How many connections a listener holds that are half open or not yet accepted.
    static constexpr size_t BACKLOG = 32;

    // How long a peer that closed first may hold the connection in TIME-WAIT: twice the longest lifetime of a
    // segment that RFC 9293 assumes.
    static constexpr uint64_t PEER_TIME_WAIT_MS = 240'000;

    explicit Tcp(Random random, BufferPool::Limits memory = BufferPool::DEFAULT)
        : pool_(memory), index_(uint64_t{random()} << 32 | random()), random_(random), cookies_(random),
          ports_(random) {}
    Tcp(const Tcp&) = delete;

    Result<Id> connect(uint64_t now, wire::Ipv4 remote, uint16_t port, uint32_t iss);
    Result<Id> listen(uint16_t port);
    Result<Id> accept(Id listener);

    // How much of the data was queued.
    Result<size_t> send(uint64_t now, Id id, base::Bytes data);

    // Data that has arrived comes before any error or end. `max` is at least 1.
    Result<Received> receive(uint64_t now, Id id, size_t max);

    // Gives the id up. The connection sends what is queued and then finishes by itself.
    void close(uint64_t now, Id id);
    void abort(Id id);

    void input(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& segment);

    // A router's word that a datagram of ours to `remote` was too big for a link of `mtu` bytes, with the start of its
    // TCP header as quoted.
    void path_too_big(uint64_t now, wire::Ipv4 remote, base::Bytes quoted_header, uint16_t mtu);

    // Runs the timers that are due, and says whether a connection ended. Connections without one are not looked at.
    bool poll(uint64_t now);

    // What changed since the last call.
    Changes take_changes() { return std::exchange(changes_, {}); }

    // Whether some connection waits for the acknowledgment of data it has sent.
    bool sending() const { return !sending_.empty(); }

    // Each is true when its operation would not say `WouldBlock`, and also for an unknown id.
    bool readable(Id id) const;
    bool can_send(Id id) const;

    // True when a connection waits; never for an id that is no listener.
    bool can_accept(Id listener) const;

    std::optional<State> state(Id id) const;

    // Null when there is none.
    const Tcb* connection(Id id) const;

    // The listeners, then the connections.
    std::vector<SocketInfo> sockets() const;

    std::vector<Outgoing>& outgoing() { return outbox_.segments; }

    // What all connections hold.
    const BufferPool& memory() const { return pool_; }

private:
    struct Listener {
        uint16_t port;
        std::deque<Id> queue; // established, and waiting to be accepted
        size_t tagged = 0;    // connections that it made and that are not accepted yet
    };

    using Connections = std::map<Id, Tcb>;

    // Connections that ended while their peer may still hold them in TIME-WAIT, until it lets them go. The oldest are
    // forgotten first past a bound; to one destination, ports come round only after all the others anyway.
    class PeerTimeWaits {
    public:
        void add(const FourTuple& tuple, uint64_t until);
        bool holds(const FourTuple& tuple) const { return until_.contains(key_of(tuple)); }
        void forget_ended(uint64_t now);

    private:
        static constexpr size_t MOST = 65'536;
        void forget_oldest();
        static uint64_t key_of(const FourTuple& tuple) {
            return uint64_t{tuple.remote.number()} << 32 | uint32_t{tuple.remote_port} << 16 | tuple.local_port;
        }

        std::map<uint64_t, uint64_t> until_;             // by tuple
        std::deque<std::pair<uint64_t, uint64_t>> ends_; // (until, tuple), oldest first
    };

    // What those who wait for a connection look at.
    struct Readiness {
        bool readable;
        bool can_send;
        State state;

        bool operator==(const Readiness&) const = default;
    };
    static Readiness readiness(const Tcb& tcb) { return {tcb.readable(), tcb.can_send(), tcb.state}; }
    static FourTuple tuple_of(const Tcb& tcb) { return {tcb.remote, tcb.remote_port, tcb.local_port}; }

    template <class... Arguments>
    Connections::iterator add(std::optional<Id> listener, Arguments&&... arguments);
    void settle(Connections::iterator entry, Readiness before);
    void changed(Id id);

    Id take_id();
    std::optional<Id> listener_on(uint16_t port) const;
    void input_to(Connections::iterator entry, uint64_t now, const wire::TcpSegment& segment);
    void input_without_connection(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& segment);
    void answer_with_cookie(uint64_t now, wire::Ipv4 source, const wire::TcpSegment& syn);
    void open_from_cookie(uint64_t now, Id listener, wire::Ipv4 source, const wire::TcpSegment& segment,
                          const SynCookies::Opening& opening);
    Connections::iterator erase(Connections::iterator entry);
    void give_up_out_of_order_under_pressure();

    BufferPool pool_; // outlives every connection
    Outbox outbox_;
    Connections connections_;
    ConnectionIndex index_;                   // of those not closed
    std::set<std::pair<uint64_t, Id>> timers_; // each connection with a timer, by its next deadline
    std::set<Id> sending_;                     // those with data in flight
    Changes changes_;
    std::map<Id, Listener> listeners_;
    Id next_id_ = 1;
    Random random_;
    SynCookies cookies_;
    DestinationPorts ports_;
    PeerTimeWaits peer_time_waits_;
};

// Runs two engines against each other in memory.
bool self_test();

} // namespace net::tcp
