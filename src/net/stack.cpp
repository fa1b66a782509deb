// Sending, the link, the timers and the configuration.
#include "net/stack.h"

#include <algorithm>
#include <numeric>

#include "base/scope.h"
#include "base/try.h"
#include "log/log.h"

namespace net {
namespace {

using namespace wire;

constexpr size_t MAX_PENDING = 64;
constexpr size_t MAX_PENDING_PER_HOP = 8;
constexpr uint64_t PENDING_LIFETIME_MS = 3000;
constexpr uint64_t ARP_RETRY_MS = 1000;
constexpr uint64_t ARP_LIFETIME_MS = 300'000;
constexpr size_t PING_DATA_SIZE = 32;

// A link that is up and raises no interrupt is looked at only at the start of each period.
constexpr uint64_t LINK_PERIOD_MS = 250;
constexpr uint64_t LINK_WATCH_MS = 25;

} // namespace

Stack::Stack(std::unique_ptr<drivers::nic::Nic> nic, Clock clock, Random random, tcp::BufferLimits memory)
    : tcp(random, memory), clock_(clock), random_(random), nic_(std::move(nic)), mac_(nic_->mac()), dhcp_(mac_, random),
      ip_id_(random()) {}

bool Stack::card_is_unplugged() {
    return nic_->model().starts_with("USB") && !nic_->link().up;
}

void Stack::replace_card(std::unique_ptr<drivers::nic::Nic> nic) {
    nic_ = std::move(nic);
    mac_ = nic_->mac();
    link_.up = false;
    config_.reset();
    dhcp_ = {mac_, random_};
    arp_.clear();
}

Pass Stack::run_pass() {
    const HeldDoorbell held{*this};
    const uint64_t start = now();
    watch_link(start);

    size_t frames = 0;
    for (; frames < FRAMES_PER_PASS; ++frames) {
        const auto frame = nic_->receive();
        if (!frame)
            break;
        receive_frame(start, *frame);
    }

    const bool timers_acted = timers(start);
    return {frames, frames > 0 || timers_acted, tcp.sending()};
}

void Stack::watch_link(uint64_t now) {
    const bool link_changed = nic_->take_cause().link_changed;
    if (link_.up && !link_changed && now % LINK_PERIOD_MS >= LINK_WATCH_MS)
        return;

    const drivers::nic::Link link = nic_->link();
    if (link.up == link_.up)
        return;

    link_ = link;
    ++counters_.link_changes;
    if (link.up) {
        log::serial("net: link up, {} Mbit/s {} duplex\n", link.mbps, link.full_duplex ? "full" : "half");
        dhcp_.link_up(now);
    } else {
        log::serial("net: link down\n");
        dhcp_.link_down();
        unconfigure("link down");
    }
}

// Says whether a connection ended or a configuration came.
bool Stack::timers(uint64_t now) {
    bool configured = false;
    for (auto outcome = dhcp_.poll(now); !std::holds_alternative<dhcp::Nothing>(outcome); outcome = dhcp_.poll(now)) {
        configured |= std::holds_alternative<dhcp::Configure>(outcome);
        apply_dhcp(outcome);
    }

    arp_timers(now);

    const bool connection_ended = tcp.poll(now);
    flush_tcp();
    return configured || connection_ended;
}

void Stack::arp_timers(uint64_t now) {
    std::erase_if(arp_, [&](const auto& entry) { return entry.second.learned_ms + ARP_LIFETIME_MS <= now; });
    counters_.tx_dropped += std::erase_if(
        pending_, [&](const Pending& waiting) { return waiting.created_ms + PENDING_LIFETIME_MS <= now; });

    std::vector<Ipv4> asked;
    for (Pending& waiting : pending_) {
        if (now < waiting.last_request_ms + ARP_RETRY_MS)
            continue;

        waiting.last_request_ms = now;
        if (!std::ranges::contains(asked, waiting.next_hop)) {
            asked.push_back(waiting.next_hop);
            send_arp_request(waiting.next_hop);
        }
    }
}

void Stack::flush_tcp() {
    const HeldDoorbell held{*this};
    for (std::span<const tcp::Outgoing> queue = tcp.outgoing(); !queue.empty();) {
        size_t sent = send_to_cut(queue);
        if (sent == 0) {
            const auto& [destination, header, payload] = queue.front();
            send_ip(destination, Protocol::Tcp, wire::tcp(own_address(), destination, header, payload));
            sent = 1;
        }
        queue = queue.subspan(sent);
    }
    tcp.outgoing().clear();
}

// Full segments that follow each other, and a last one that may be shorter and pushed: what a card that cuts
// segments makes of one frame with the first one's header. The frames on the wire are the same either way.
size_t Stack::segments_to_join(std::span<const tcp::Outgoing> queue, size_t limit) {
    const tcp::Outgoing& first = queue.front();
    const size_t mss = first.payload.size();
    if (first.header.flags != ACK || first.header.mss || first.header.wscale || mss == 0)
        return 1;

    size_t count = 1;
    size_t total = mss;
    for (; count < queue.size(); ++count) {
        const tcp::Outgoing& previous = queue[count - 1];
        const tcp::Outgoing& next = queue[count];
        TcpHeader expected = previous.header;
        expected.seq += mss;
        expected.flags = next.header.flags;
        const bool follows = previous.header.flags == ACK && previous.payload.size() == mss &&
                             next.destination == first.destination && next.header == expected &&
                             (next.header.flags == ACK || next.header.flags == (ACK | PSH));
        if (!follows || next.payload.empty() || next.payload.size() > mss || total + next.payload.size() > limit)
            break;
        total += next.payload.size();
    }
    return count;
}

// Sends segments from the front of the queue as one frame for the card to cut, and says how many; none when the card
// cannot, when the neighbour's address is unknown, or when there is only one.
size_t Stack::send_to_cut(std::span<const tcp::Outgoing> queue) {
    const size_t limit = nic_->segmentation_limit();
    if (limit == 0 || !link_.up)
        return 0;
    const size_t count = segments_to_join(queue, limit);
    if (count < 2)
        return 0;

    const tcp::Outgoing& first = queue.front();
    const auto hop = next_hop(first.destination);
    const auto neighbour = hop ? arp_.find(*hop) : arp_.end();
    if (neighbour == arp_.end())
        return 0;

    const auto joined = queue.first(count);
    const size_t payload_size = std::ranges::fold_left(
        joined, size_t{0}, [](size_t sum, const tcp::Outgoing& segment) { return sum + segment.payload.size(); });
    TcpHeader header = first.header;
    header.flags = joined.back().header.flags;
    Packet frame = tcp_to_cut({neighbour->second.mac, mac_, own_address(), first.destination},
                              static_cast<uint16_t>(ip_id_ + 1), header, payload_size);
    for (const tcp::Outgoing& segment : joined)
        frame.append_range(segment.payload);
    if (!nic_->send_segments(frame, first.payload.size()))
        return 0;

    ip_id_ += count;
    counters_.tx_packets += count;
    for (const tcp::Outgoing& segment : joined)
        counters_.tx_bytes += std::max(ETHERNET_HEADER_SIZE + IPV4_HEADER_SIZE + TCP_HEADER_SIZE +
                                       segment.payload.size(), MIN_FRAME_SIZE);
    return count;
}

std::optional<uint16_t> Stack::udp_bind() {
    const uint16_t port =
        TRY(EphemeralPorts::any_free(random_(), [&](uint16_t candidate) { return !udp_.contains(candidate); }));
    udp_.try_emplace(port);
    return port;
}

bool Stack::udp_send(Ipv4 destination, const UdpDatagram& datagram) {
    return send_ip(destination, Protocol::Udp, udp(own_address(), destination, datagram));
}

std::optional<Datagram> Stack::udp_receive(uint16_t port) {
    const auto bound = udp_.find(port);
    if (bound == udp_.end() || bound->second.empty())
        return std::nullopt;

    Datagram oldest = std::move(bound->second.front());
    bound->second.pop_front();
    return oldest;
}

bool Stack::start_ping(PingKey key) {
    std::array<uint8_t, PING_DATA_SIZE> data;
    std::iota(data.begin(), data.end(), 0);

    const auto [peer, sequence] = key;
    const uint64_t sent_ns = clock_();
    if (!send_ip(peer, Protocol::Icmp, icmp_echo({IcmpType::EchoRequest, PING_IDENTIFIER, sequence, data})))
        return false;

    pings_[key] = {sent_ns};
    return true;
}

std::optional<uint64_t> Stack::ping_round_trip_ns(PingKey key) const {
    const auto ping = pings_.find(key);
    if (ping == pings_.end())
        return std::nullopt;
    return TRY(ping->second.answered_ns) - ping->second.sent_ns;
}

std::optional<Ipv4> Stack::next_hop(Ipv4 destination) const {
    if (!config_)
        return std::nullopt;
    if (config_->is_on_link(destination))
        return destination;
    return config_->gateway == NO_ADDRESS ? std::nullopt : std::optional(config_->gateway);
}

bool Stack::send_ip(Ipv4 destination, Protocol protocol, base::Bytes payload) {
    Packet packet = ipv4(own_address(), destination, protocol, ++ip_id_, payload);
    if (destination == BROADCAST_ADDRESS)
        return send_frame(BROADCAST_MAC, EtherType::Ipv4, packet);

    const auto hop = next_hop(destination);
    if (!hop)
        return refuse_to_send();
    if (const auto known = arp_.find(*hop); known != arp_.end())
        return send_frame(known->second.mac, EtherType::Ipv4, packet);
    return queue_for_arp(std::move(packet), *hop);
}

// Anyone can make the stack answer addresses that nobody has (a SYN with a forged source draws a cookie), so a hop
// holds only a few places, a new one always gets its request and a place, and the oldest packet makes room for it.
bool Stack::queue_for_arp(Packet packet, Ipv4 hop) {
    const size_t waiting = std::ranges::count(pending_, hop, &Pending::next_hop);
    if (waiting == 0)
        send_arp_request(hop);
    if (waiting >= MAX_PENDING_PER_HOP)
        return refuse_to_send();

    if (pending_.size() >= MAX_PENDING) {
        pending_.erase(pending_.begin());
        ++counters_.tx_dropped;
    }
    pending_.push_back({std::move(packet), hop, now(), now()});
    return true;
}

void Stack::send_arp_request(Ipv4 target) {
    ++counters_.arp_requests;
    broadcast_arp(own_address(), target);
}

void Stack::broadcast_arp(Ipv4 sender, Ipv4 target) {
    send_frame(BROADCAST_MAC, EtherType::Arp, arp({ArpOperation::Request, mac_, sender, Mac{}, target}));
}

bool Stack::send_frame(Mac destination, EtherType type, base::Bytes payload) {
    return transmit(ethernet(destination, mac_, type, payload));
}

bool Stack::transmit(base::Bytes frame) {
    if (!link_.up || !nic_->send(frame))
        return refuse_to_send();

    ++counters_.tx_packets;
    counters_.tx_bytes += frame.size();
    return true;
}

Stack::HeldDoorbell::HeldDoorbell(Stack& stack) : stack_(stack) {
    if (stack_.doorbell_holds_++ == 0)
        stack_.nic_->hold_doorbell(true);
}

Stack::HeldDoorbell::~HeldDoorbell() {
    if (--stack_.doorbell_holds_ == 0)
        stack_.nic_->hold_doorbell(false);
}

bool Stack::refuse_to_send() {
    ++counters_.tx_dropped;
    return false;
}

void Stack::apply_dhcp(const dhcp::Outcome& outcome) {
    const auto broadcast = [&](const dhcp::Broadcast& message) {
        transmit(message.frame);
        if (const auto text = config_ ? std::nullopt : nic_->diagnostics())
            log::serial("{}\n", *text);
    };
    const auto unicast = [&](const dhcp::Unicast& request) {
        udp_send(request.server, {dhcp::CLIENT_PORT, dhcp::SERVER_PORT, request.message});
    };

    std::visit(base::Overloaded{[](dhcp::Nothing) {}, broadcast, unicast,
                                [&](dhcp::Probe probe) { broadcast_arp(NO_ADDRESS, probe.address); },
                                [&](const dhcp::Configure& granted) { configure(granted.config); },
                                [&](dhcp::Lost lost) { unconfigure(lost.reason); }},
               outcome);
}

void Stack::configure(const Config& config) {
    const bool renewed = config_ && config_->address == config.address;
    log::serial("net: {} {}/{} gateway {} dns {} lease {} s\n", renewed ? "renewed" : "configured", config.address,
                config.prefix_length(), config.gateway, config.dns_text(), config.lease_time);
    if (!renewed)
        arp_.clear();

    broadcast_arp(config.address, config.address); // corrects the neighbours' tables
    config_ = config;
}

void Stack::unconfigure(std::string_view reason) {
    if (config_)
        log::serial("net: address {} released ({})\n", config_->address, reason);
    config_.reset();
    arp_.clear();
    pending_.clear();
}

void Stack::dhcp_release() {
    if (const auto farewell = dhcp_.release()) {
        // It cannot wait for ARP, because the queue goes with the address.
        if (const auto hop = next_hop(farewell->server))
            arp_.try_emplace(*hop, BROADCAST_MAC, now());
        apply_dhcp(*farewell);
    }
    unconfigure("released by user");
}

std::string Stack::status_text() const {
    if (!link_.up)
        return "eth: link down";
    return config_ ? base::format("eth: {}", config_->address) : base::format("eth: {}", dhcp_.state());
}

Report Stack::report() {
    Report report{counters_};
    report.model = nic_->model();
    report.mac = mac_;
    report.link_up = link_.up;
    report.link_mbps = link_.mbps;
    report.full_duplex = link_.full_duplex;
    report.config = config_;
    report.dhcp_state = to_string(dhcp_.state());

    const drivers::nic::HardwareErrors errors = nic_->hardware_errors();
    report.rx_errors = nic_->rx_errors();
    report.crc_errors = errors.receive_errors;
    report.missed = errors.missed;

    for (const auto& [address, entry] : arp_)
        report.arp.push_back({address, entry.mac, now() - entry.learned_ms});
    return report;
}

} // namespace net
