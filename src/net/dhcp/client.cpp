#include "net/dhcp/client.h"

#include <utility>

#include "base/try.h"
#include "log/log.h"

namespace net::dhcp {
namespace {

constexpr uint64_t SECOND = 1000;
constexpr uint64_t NEVER = UINT64_MAX;
constexpr uint64_t PROBE_TIME = SECOND;
constexpr uint64_t PAUSE_AFTER_DECLINE = 10 * SECOND;
constexpr uint64_t SHORTEST_RENEWAL_WAIT = 60 * SECOND;
constexpr uint32_t RETRY_JITTER = 500; // keeps machines that were switched on together from asking together
constexpr uint32_t MAX_DOUBLINGS = 4;
constexpr uint32_t REQUEST_ATTEMPTS = 4;
constexpr uint32_t REBOOT_ATTEMPTS = 2;
// After a few refusals in a row, each round of discovery waits longer than the last, from one second up to the longest
// wait between DISCOVERs, so that a network whose servers all refuse us is not asked many times a second (RFC 2131
// 4.1).
constexpr uint32_t REFUSALS_BEFORE_PAUSE = 2;

} // namespace

std::string_view to_string(State state) {
    switch (state) {
    case State::Init:
    case State::Selecting: return "dhcp discover";
    case State::Requesting: return "dhcp request";
    case State::Checking: return "dhcp probe";
    case State::Bound: return "bound";
    case State::Renewing: return "renewing";
    case State::Rebinding: return "rebinding";
    case State::InitReboot:
    case State::Rebooting: return "dhcp reboot";
    case State::LinkDown: return "link down";
    }
    std::unreachable();
}

void Client::link_up(uint64_t now) {
    begin_exchange(now);
    enter(lease_ ? State::InitReboot : State::Init, now);
}

Outcome Client::poll(uint64_t now) {
    if (state_ == State::Checking && conflict_)
        return decline(now);
    if (state_ == State::Renewing || state_ == State::Rebinding)
        return extend_lease(now);
    return now < deadline_ ? Nothing{} : poll_deadline(now);
}

Outcome Client::receive(base::Bytes packet, uint64_t now) {
    using enum State;

    auto reply = parse(packet);
    if (!reply || reply->xid != xid_ || reply->chaddr != mac_)
        return Nothing{};

    const Type type = reply->message_type;
    const bool acquiring = state_ == Requesting || state_ == Rebooting;
    const bool extending = state_ == Renewing || state_ == Rebinding;

    if (type == Type::Offer && state_ == Selecting) {
        log::serial("dhcp: offer {} from {}\n", reply->lease.address, reply->lease.server);
        offer_ = std::move(reply->lease);
        enter(Requesting, now);
    } else if (type == Type::Ack && acquiring) {
        offer_ = std::move(reply->lease);
        conflict_ = false;
        enter(Checking, now + PROBE_TIME);
        return Probe{offer_->address};
    } else if (type == Type::Ack && extending) {
        return bind(std::move(reply->lease), now);
    } else if (type == Type::Nak && (acquiring || extending) && may_refuse(reply->lease.server)) {
        return refused(now);
    }
    return Nothing{};
}

void Client::saw_address_in_use(wire::Ipv4 address) {
    if (state_ == State::Checking && address == offer_->address)
        conflict_ = true;
}

void Client::renew(uint64_t now) {
    if (holds_lease())
        enter(State::Renewing, now);
    else if (state_ != State::LinkDown)
        start_over(now);
}

std::optional<Unicast> Client::release() {
    const Lease lease = TRY(std::exchange(lease_, std::nullopt));
    start_over(NEVER);
    return Unicast{message({.type = Type::Release, .ciaddr = lease.address, .server = lease.server}, started_),
                   lease.server};
}

void Client::enter(State state, uint64_t deadline) {
    state_ = state;
    deadline_ = deadline;
    retries_ = 0;
}

void Client::start_over(uint64_t deadline) {
    offer_.reset();
    enter(State::Init, deadline);
}

void Client::begin_exchange(uint64_t now) {
    xid_ = random_();
    started_ = now;
}

void Client::schedule_retry(uint64_t now) {
    deadline_ = now + (SECOND << std::min(retries_++, MAX_DOUBLINGS)) + random_() % RETRY_JITTER;
}

bool Client::holds_lease() const {
    return state_ == State::Bound || state_ == State::Renewing || state_ == State::Rebinding;
}

uint64_t Client::lease_moment(uint32_t seconds) const {
    return bound_at_ + seconds * SECOND;
}

Outcome Client::bind(Lease lease, uint64_t now) {
    refusals_ = 0;
    lease_ = std::move(lease);
    offer_.reset();
    bound_at_ = now;
    enter(State::Bound, lease_moment(lease_->t1));
    return Configure{{.address = lease_->address,
                      .netmask = lease_->netmask,
                      .gateway = lease_->router,
                      .server = lease_->server,
                      .dns = lease_->dns,
                      .domain = lease_->domain,
                      .lease_time = lease_->lease_time,
                      .bound_at = now}};
}

// Any server may refuse what we ask of all of them; what we ask of one server only that one may refuse (RFC 2131 4.4),
// so that a second server on the segment, which knows nothing of the first one's lease, cannot keep us from it.
bool Client::may_refuse(wire::Ipv4 server) const {
    switch (state_) {
    case State::Requesting: return server == offer_->server;
    case State::Renewing: return lease_->server == wire::NO_ADDRESS || server == lease_->server;
    default: return true;
    }
}

Outcome Client::refused(uint64_t now) {
    log::serial("dhcp: server refused the address (NAK)\n");
    uint64_t pause = 0;
    if (++refusals_ > REFUSALS_BEFORE_PAUSE)
        pause = (SECOND << std::min(refusals_ - REFUSALS_BEFORE_PAUSE - 1, MAX_DOUBLINGS)) + random_() % RETRY_JITTER;
    start_over(now + pause);
    return std::exchange(lease_, std::nullopt) ? Outcome{Lost{"NAK"}} : Nothing{};
}

Outcome Client::poll_deadline(uint64_t now) {
    using enum State;

    switch (state_) {
    case Init:
        begin_exchange(now);
        enter(Selecting, now);
        return Nothing{};
    case Selecting: schedule_retry(now); return broadcast({.type = Type::Discover}, now);
    case Requesting: return request(now, REQUEST_ATTEMPTS, offer_->address, offer_->server);
    case Checking: return bind(*offer_, now);
    case Bound: enter(Renewing, now); return Nothing{};
    case InitReboot: enter(Rebooting, now); [[fallthrough]];
    case Rebooting: return request(now, REBOOT_ATTEMPTS, lease_->address, std::nullopt);
    default: return Nothing{};
    }
}

// Asks for an address once more, or goes back to discovery when it has asked that often.
Outcome Client::request(uint64_t now, uint32_t attempts, wire::Ipv4 address, std::optional<wire::Ipv4> server) {
    if (retries_ >= attempts) {
        if (state_ == State::Rebooting)
            lease_.reset();
        start_over(now);
        return Nothing{};
    }

    schedule_retry(now);
    return broadcast({.type = Type::Request, .requested = address, .server = server}, now);
}

Outcome Client::decline(uint64_t now) {
    log::serial("dhcp: {} is already in use, declining\n", offer_->address);
    const Message fields{.type = Type::Decline, .requested = offer_->address, .server = offer_->server};
    start_over(now + PAUSE_AFTER_DECLINE);
    return broadcast(fields, now);
}

Outcome Client::extend_lease(uint64_t now) {
    const uint64_t expiry = lease_moment(lease_->lease_time);
    const uint64_t rebind = lease_moment(lease_->t2);

    if (now >= expiry) {
        lease_.reset();
        start_over(now);
        return Lost{"lease expired"};
    }
    if (state_ == State::Renewing && now >= rebind)
        enter(State::Rebinding, now);
    if (now < deadline_)
        return Nothing{};

    xid_ = random_();
    const uint64_t remaining = (state_ == State::Renewing ? rebind : expiry) - now;
    deadline_ = now + std::max(remaining / 2, std::min(remaining, SHORTEST_RENEWAL_WAIT));

    const Message fields{.type = Type::Request, .ciaddr = lease_->address};
    if (state_ == State::Renewing && lease_->server != wire::NO_ADDRESS)
        return Unicast{message(fields, now), lease_->server};
    return broadcast(fields, now);
}

wire::Packet Client::message(Message fields, uint64_t now) const {
    fields.xid = xid_;
    fields.seconds = std::min<uint64_t>((now - started_) / SECOND, UINT16_MAX);
    fields.mac = mac_;
    return build(fields);
}

Broadcast Client::broadcast(const Message& fields, uint64_t now) const {
    using namespace wire;

    const Packet datagram = udp(fields.ciaddr, BROADCAST_ADDRESS, {CLIENT_PORT, SERVER_PORT, message(fields, now)});
    const Packet packet = ipv4(fields.ciaddr, BROADCAST_ADDRESS, Protocol::Udp, random_(), datagram);
    return {ethernet(BROADCAST_MAC, mac_, EtherType::Ipv4, packet)};
}

} // namespace net::dhcp
