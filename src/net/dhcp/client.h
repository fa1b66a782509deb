// The DHCP client's state machine. It sends nothing itself: each step returns what the stack is to do.
#pragma once

#include <variant>

#include "net/config.h"
#include "net/dhcp/message.h"
#include "net/sources.h"

namespace net::dhcp {

enum class State : uint8_t {
    Init,
    Selecting,
    Requesting,
    Checking, // that no other host has the address
    Bound,
    Renewing,
    Rebinding,
    InitReboot,
    Rebooting,
    LinkDown,
};

std::string_view to_string(State state);

struct Nothing {};

struct Broadcast {
    wire::Packet frame; // whole, because the stack may have no address to send from
};

struct Unicast {
    wire::Packet message;
    wire::Ipv4 server;
};

struct Probe {
    wire::Ipv4 address;
};

struct Configure {
    Config config;
};

struct Lost {
    std::string_view reason;
};

using Outcome = std::variant<Nothing, Broadcast, Unicast, Probe, Configure, Lost>;

class Client {
public:
    Client(wire::Mac mac, Random random) : mac_(mac), random_(random), xid_(random()) {}

    State state() const { return state_; }

    // A lease is remembered while the link is down, and asked for first when it comes back.
    void link_up(uint64_t now);
    void link_down() { state_ = State::LinkDown; }

    // Call it again until it gives `Nothing`.
    Outcome poll(uint64_t now);

    Outcome receive(base::Bytes packet, uint64_t now);

    // Another host has sent an ARP packet from this address.
    void saw_address_in_use(wire::Ipv4 address);

    // Renews the lease now, or starts over when there is none.
    void renew(uint64_t now);

    // Gives the lease up and idles until `renew` or `link_up`. Returns the message for the server, if there is one.
    std::optional<Unicast> release();

private:
    void enter(State state, uint64_t deadline);
    void start_over(uint64_t deadline);
    void begin_exchange(uint64_t now);
    void schedule_retry(uint64_t now);
    bool holds_lease() const;
    uint64_t lease_moment(uint32_t seconds) const;

    Outcome bind(Lease lease, uint64_t now);
    bool may_refuse(wire::Ipv4 server) const;
    Outcome refused(uint64_t now);
    Outcome poll_deadline(uint64_t now);
    Outcome request(uint64_t now, uint32_t attempts, wire::Ipv4 address, std::optional<wire::Ipv4> server);
    Outcome decline(uint64_t now);
    Outcome extend_lease(uint64_t now);

    // Completes the fields with who is speaking, and in which exchange.
    wire::Packet message(Message fields, uint64_t now) const;
    Broadcast broadcast(const Message& fields, uint64_t now) const;

    wire::Mac mac_;
    Random random_;
    uint32_t xid_;
    State state_ = State::LinkDown;
    std::optional<Lease> offer_; // being requested or checked
    std::optional<Lease> lease_;
    uint64_t deadline_ = 0; // when `poll` acts next
    uint64_t started_ = 0;  // the current exchange
    uint64_t bound_at_ = 0;
    uint32_t retries_ = 0;
    uint32_t refusals_ = 0; // in a row, since the last lease was bound
    bool conflict_ = false;
};

} // namespace net::dhcp
