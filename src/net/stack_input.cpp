// What the stack does with a frame. Anyone on the wire may have sent it, so whatever it is kept in has a limit.
#include <algorithm>
#include <ranges>

#include "net/stack.h"

namespace net {
namespace {

using namespace wire;

constexpr size_t MAX_QUEUED_DATAGRAMS = 32;

} // namespace

void Stack::receive_frame(uint64_t now, base::Bytes bytes) {
    const auto frame = parse_ethernet(bytes);
    if (!frame) {
        ++counters_.rx_dropped;
        return;
    }
    if (frame->destination != mac_ && frame->destination != BROADCAST_MAC)
        return;

    ++counters_.rx_packets;
    counters_.rx_bytes += bytes.size();

    if (frame->type == EtherType::Arp) {
        if (const auto packet = parse_arp(frame->payload))
            receive_arp(now, *packet);
    } else if (frame->type == EtherType::Ipv4) {
        if (const auto packet = parse_ipv4(frame->payload))
            receive_ipv4(now, *packet, frame->destination == BROADCAST_MAC);
        else
            ++counters_.rx_dropped;
    }
}

void Stack::receive_arp(uint64_t now, const ArpPacket& packet) {
    if (packet.sender_mac != mac_)
        dhcp_.saw_address_in_use(packet.sender);

    const bool asks_for_us = packet.target != NO_ADDRESS && packet.target == own_address();
    if (packet.sender != NO_ADDRESS && (asks_for_us || arp_.contains(packet.sender))) {
        learn(now, packet.sender, packet.sender_mac);
        flush_pending(packet.sender, packet.sender_mac);
    }

    if (asks_for_us && packet.operation == ArpOperation::Request) {
        const ArpPacket reply{ArpOperation::Reply, mac_, own_address(), packet.sender_mac, packet.sender};
        send_frame(packet.sender_mac, EtherType::Arp, arp(reply));
    }
}

// The table is a pool that every card on the segment can fill, by answering or by asking with addresses it makes
// up. Each entry is charged to the card whose address it holds. The addresses that the system uses (the gateway, the
// name servers, the hops that packets wait for, the peers of live connections) are its reserve: no other entry takes
// their place. A card holds at most `ARP_ENTRIES_OF_A_PEER` besides, its oldest making room for its newest, and a
// full table gives up the oldest entry of the card that holds the most, so that a flood pushes out its own first.
void Stack::learn(uint64_t now, Ipv4 address, Mac mac) {
    if (const auto known = arp_.find(address); known != arp_.end()) {
        known->second = {mac, now};
        return;
    }
    const auto of_card = [&](Mac card) {
        return std::views::filter([card](const auto& entry) { return entry.second.mac == card; });
    };
    const size_t held = std::ranges::distance(arp_ | of_card(mac));
    if (held < ARP_ENTRIES_OF_A_PEER && arp_.size() < MAX_ARP_ENTRIES) {
        arp_[address] = {mac, now};
        return;
    }

    const std::vector<Ipv4> in_use = addresses_in_use();
    const auto spare = [&](const auto& entry) { return !std::ranges::binary_search(in_use, entry.first); };
    const auto oldest = [&](auto&& entries) {
        const auto found =
            std::ranges::min_element(entries, {}, [](const auto& entry) { return entry.second.learned_ms; });
        return found == entries.end() ? arp_.end() : arp_.find(found->first);
    };

    auto victim = arp_.end();
    if (held >= ARP_ENTRIES_OF_A_PEER)
        victim = oldest(arp_ | of_card(mac) | std::views::filter(spare));
    if (victim == arp_.end() && arp_.size() >= MAX_ARP_ENTRIES) {
        std::map<std::array<uint8_t, 6>, size_t> spare_of_card;
        for (const auto& entry : arp_ | std::views::filter(spare))
            ++spare_of_card[entry.second.mac.bytes];
        size_t most = 0;
        for (const auto& [card, count] : spare_of_card)
            most = std::max(most, count);
        victim = oldest(arp_ | std::views::filter(spare) | std::views::filter([&](const auto& entry) {
                            return spare_of_card[entry.second.mac.bytes] == most;
                        }));
    }
    const bool admitted =
        victim != arp_.end() || (arp_.size() < MAX_ARP_ENTRIES && std::ranges::binary_search(in_use, address));
    if (!admitted)
        return; // all it could take is in use: the answer goes out all the same, unremembered
    if (victim != arp_.end())
        arp_.erase(victim);
    arp_[address] = {mac, now};
}

std::vector<Ipv4> Stack::addresses_in_use() const {
    std::vector<Ipv4> in_use;
    if (config_) {
        in_use.push_back(config_->gateway);
        in_use.append_range(config_->dns);
    }
    for (const Pending& waiting : pending_)
        in_use.push_back(waiting.next_hop);
    for (const tcp::SocketInfo& socket : tcp.sockets()) {
        // A connection half open may be a forged one's; the handshake shows a peer that is there.
        if (socket.state != tcp::State::Listen && socket.state != tcp::State::SynReceived)
            in_use.push_back(socket.remote);
    }
    std::ranges::sort(in_use);
    return in_use;
}

void Stack::flush_pending(Ipv4 hop, Mac mac) {
    const auto waits_for_hop = [&](const Pending& waiting) { return waiting.next_hop == hop; };
    for (const Pending& waiting : pending_) {
        if (waits_for_hop(waiting))
            send_frame(mac, EtherType::Ipv4, waiting.packet);
    }
    std::erase_if(pending_, waits_for_hop);
}

// Nothing is answered to a source that no host can have: the answer would go to the whole segment, or nowhere.
bool Stack::is_for_us(const Ipv4Packet& packet) const {
    if (!packet.source.can_be_a_source() || (config_ && config_->is_directed_broadcast(packet.source)))
        return false;
    if (packet.destination == own_address() || packet.destination == BROADCAST_ADDRESS)
        return true;

    // A DHCP server may write to the address that it is only just offering.
    return config_ ? config_->is_directed_broadcast(packet.destination) : packet.protocol == Protocol::Udp;
}

// TCP speaks with one host at a time: a segment sent to every card on the link is no peer's, whatever address it
// names, and is dropped unanswered (RFC 1122 4.2.3.10), so that nobody can make every host of a segment answer at once.
void Stack::receive_ipv4(uint64_t now, const Ipv4Packet& packet, bool to_every_card) {
    if (!is_for_us(packet))
        return;

    switch (packet.protocol) {
    case Protocol::Icmp: return receive_icmp(now, packet);
    case Protocol::Udp: return receive_udp(now, packet);
    case Protocol::Tcp:
        if (!to_every_card)
            receive_tcp(now, packet);
        return;
    }
}

void Stack::receive_icmp(uint64_t now, const Ipv4Packet& packet) {
    auto message = parse_icmp(packet.payload);
    if (!message)
        return;

    // An echo to the whole of a network from afar would make each of its hosts answer (RFC 1122 3.2.2.6).
    if (message->type == IcmpType::EchoRequest && !(config_ && config_->is_directed_broadcast(packet.destination))) {
        message->type = IcmpType::EchoReply;
        send_ip(packet.source, Protocol::Icmp, icmp_echo(*message));
    } else if (const auto too_big = parse_too_big(*message)) {
        const auto mtu = too_big->path_mtu();
        if (mtu && too_big->source == own_address() && too_big->protocol == Protocol::Tcp) {
            tcp.path_too_big(now, too_big->destination, too_big->transport, *mtu);
            flush_tcp();
        }
    } else if (message->type == IcmpType::EchoReply && message->identifier == PING_IDENTIFIER) {
        auto ping = pings_.find({packet.source, message->sequence});
        if (ping == pings_.end())
            ping = pings_.find({BROADCAST_ADDRESS, message->sequence}); // which anyone may answer
        if (ping != pings_.end() && !ping->second.answered_ns)
            ping->second.answered_ns = clock_();
    }
}

void Stack::receive_udp(uint64_t now, const Ipv4Packet& packet) {
    const auto datagram = parse_udp(packet.source, packet.destination, packet.payload);
    if (!datagram)
        return;
    if (datagram->destination_port == dhcp::CLIENT_PORT)
        return apply_dhcp(dhcp_.receive(datagram->payload, now));

    const auto bound = udp_.find(datagram->destination_port);
    if (bound != udp_.end() && bound->second.size() < MAX_QUEUED_DATAGRAMS)
        bound->second.push_back({packet.source, datagram->source_port, {std::from_range, datagram->payload}});
}

void Stack::receive_tcp(uint64_t now, const Ipv4Packet& packet) {
    if (packet.destination != own_address())
        return;

    if (const auto segment = parse_tcp(packet.source, packet.destination, packet.payload)) {
        tcp.input(now, packet.source, *segment);
        flush_tcp();
    }
}

} // namespace net
