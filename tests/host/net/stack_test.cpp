// ARP, routing, ICMP and UDP on a model card.
#include <gtest/gtest.h>

#include "tests/support/network_model.h"

namespace net {
namespace {

using namespace wire;
using namespace support;

constexpr Ipv4 NEIGHBOUR{{10, 0, 0, 7}};
constexpr Ipv4 FAR_AWAY{{192, 0, 2, 1}};

struct Network : testing::Test, NetworkModel {
    std::vector<Packet> take() { return std::exchange(card.sent, {}); }
    bool send_to(Ipv4 destination) { return stack.udp_send(destination, {1, 2}); }
};

TEST_F(Network, PacketsWaitForTheRoutersAddress) {
    constexpr size_t ONE_HOPS_SHARE = 8;
    for (size_t packet = 0; packet < ONE_HOPS_SHARE; ++packet)
        EXPECT_TRUE(send_to(FAR_AWAY));
    EXPECT_FALSE(send_to(FAR_AWAY));
    wait(1000);

    const auto requests = take();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(parse_arp(parse_ethernet(requests[1])->payload)->target, ROUTER);

    receive_arp(ArpOperation::Reply, ROUTER, OUR_ADDRESS);
    const auto packets = take();
    ASSERT_EQ(packets.size(), ONE_HOPS_SHARE);
    EXPECT_EQ(parse_ethernet(packets[0])->destination, ROUTER_MAC);

    send_to(NEIGHBOUR);
    wait(3000);
    EXPECT_EQ(stack.report().tx_dropped, 2u);
}

// SYNs with forged sources on the segment, a hundred a second, draw answers that wait for addresses nobody has.
TEST_F(Network, ANewNeighbourIsAskedForThoughForgedPeersFillTheQueue) {
    constexpr uint16_t PORT = 80;
    constexpr Ipv4 CLIENT{{10, 0, 0, 9}};
    constexpr Mac CLIENT_MAC{{0x52, 0x54, 0, 0, 0, 9}};
    const auto syn_from = [&](Ipv4 source, uint16_t port) {
        receive_ip(source, OUR_ADDRESS, Protocol::Tcp,
                   wire::tcp(source, OUR_ADDRESS, {port, PORT, 1000, 0, SYN, 1000, 1460}, {}));
    };
    stack.tcp.listen(PORT).value();
    for (uint32_t forged = 0; forged < 500; ++forged) {
        syn_from(Ipv4::from_number(OUR_ADDRESS.number() + 16 + forged % 200), 1024 + forged);
        wait(10);
    }
    take();

    syn_from(CLIENT, 7000);
    const auto asked = take();
    EXPECT_TRUE(std::ranges::any_of(asked, [&](const Packet& frame) {
        const auto request = parse_arp(parse_ethernet(frame)->payload);
        return request && request->operation == ArpOperation::Request && request->target == CLIENT;
    }));

    receive(ethernet(OUR_MAC, CLIENT_MAC, EtherType::Arp,
                     arp({ArpOperation::Reply, CLIENT_MAC, CLIENT, OUR_MAC, OUR_ADDRESS})));
    const auto answered = take();
    EXPECT_TRUE(std::ranges::any_of(answered, [&](const Packet& frame) {
        const auto ethernet = parse_ethernet(frame);
        const auto packet = parse_ipv4(ethernet->payload);
        const auto segment = packet ? parse_tcp(packet->source, packet->destination, packet->payload) : std::nullopt;
        return ethernet->destination == CLIENT_MAC && segment && segment->flags == (SYN | ACK);
    }));
}

TcpSegment segment_in(const Packet& frame) {
    const auto packet = parse_ipv4(parse_ethernet(frame)->payload).value();
    return parse_tcp(packet.source, packet.destination, packet.payload).value();
}

// A peer behind the router that opens a connection to us and acknowledges.
struct Peer {
    static constexpr uint16_t PORT = 80, PEER_PORT = 7000;
    static constexpr uint32_t ISS = 1000;

    explicit Peer(NetworkModel& network) : network(network) {
        network.receive_arp(ArpOperation::Reply, ROUTER, OUR_ADDRESS);
        const tcp::Id listener = network.stack.tcp.listen(PORT).value();
        hear(0, SYN, 1460);
        iss = segment_in(network.card.sent.back()).seq;
        hear(iss + 1, ACK);
        id = network.stack.tcp.accept(listener).value();
    }

    void hear(uint32_t ack, uint8_t flags = ACK, std::optional<uint16_t> mss = {}) {
        const TcpHeader header{PEER_PORT, PORT, ISS + !(flags & SYN), ack, flags, UINT16_MAX, mss, 7};
        network.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Tcp, wire::tcp(ROUTER, OUR_ADDRESS, header, {}));
    }

    void send(size_t size) {
        std::vector<uint8_t> data(size);
        for (size_t index = 0; index < size; ++index)
            data[index] = index * 31 % 251;
        EXPECT_EQ(network.stack.tcp.send(network.stack.now(), id, data), size);
        network.stack.flush_tcp();
    }

    NetworkModel& network;
    uint32_t iss;
    tcp::Id id;
};

// A connection from the router that takes `size` bytes and acknowledges all it has got each time.
std::vector<Packet> send_to_router(NetworkModel& network, size_t size) {
    Peer peer{network};
    peer.send(size);
    for (size_t heard = 0; heard < network.card.sent.size() && network.card.sent.size() < 1000;) {
        heard = network.card.sent.size();
        const auto last = segment_in(network.card.sent.back());
        peer.hear(last.seq + last.payload.size());
    }
    return std::exchange(network.card.sent, {});
}

// Beyond the router, a link carries datagrams of at most `mtu` bytes. The router says so of each larger one, or stays
// silent; the peer acknowledges what it has got in order.
struct NarrowPath {
    static constexpr uint16_t MTU = 1000;
    static constexpr size_t SIZE = 200'000;

    explicit NarrowPath(bool router_tells) {
        Peer peer{network};
        peer.send(SIZE);
        uint32_t received = peer.iss + 1;
        const uint64_t start = network.stack.now();
        while (received != peer.iss + 1 + SIZE && network.stack.now() - start < 60'000) {
            const auto frames = std::exchange(network.card.sent, {});
            if (frames.empty())
                network.wait(10);
            for (const Packet& frame : frames) {
                const base::Bytes datagram = parse_ethernet(frame)->payload;
                if (base::load_be<uint16_t>(datagram, 2) > MTU) {
                    if (router_tells)
                        network.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Icmp, too_big(datagram, MTU));
                    continue;
                }
                const TcpSegment segment = segment_in(frame);
                largest = std::max(largest, segment.payload.size());
                if (segment.seq == received)
                    received += segment.payload.size();
                peer.hear(received);
            }
        }
        seconds = (network.stack.now() - start) / 1000.0;
        done = received == peer.iss + 1 + SIZE;
        mss = network.stack.tcp.connection(peer.id)->mss;
    }

    static Packet too_big(base::Bytes datagram, uint16_t mtu) {
        return icmp_echo({IcmpType::Unreachable, 0, mtu, datagram.first(IPV4_HEADER_SIZE + 8), 4});
    }

    NetworkModel network;
    size_t largest = 0;
    double seconds;
    bool done;
    uint32_t mss;
};

TEST(PathMtu, ARoutersWordLowersTheSegmentsAtOnce) {
    const NarrowPath path{true};
    EXPECT_TRUE(path.done);
    EXPECT_LT(path.seconds, 1.0);
    EXPECT_EQ(path.mss, NarrowPath::MTU - 40u);
}

// Full segments that time out three times in a row go as small ones, and probes find the size that crosses.
TEST(PathMtu, WithoutAWordFromTheRouterProbesFindTheSize) {
    const NarrowPath path{false};
    EXPECT_TRUE(path.done);
    EXPECT_LT(path.seconds, 10.0);
    EXPECT_LE(path.mss, NarrowPath::MTU - 40u);
    EXPECT_GE(path.mss, NarrowPath::MTU - 40u - 16);
}

// Only a message about a datagram from us, to the peer of a connection, is heard.
TEST(PathMtu, AMessageAboutAnotherDatagramIsIgnored) {
    NetworkModel network;
    Peer peer{network};
    network.card.sent.clear();
    peer.send(3000);
    const Packet datagram{std::from_range, parse_ethernet(network.card.sent.at(0))->payload};
    const auto quoting = [&](Ipv4 source, Ipv4 destination) {
        Packet changed = datagram;
        std::ranges::copy(source.bytes, changed.begin() + 12);
        std::ranges::copy(destination.bytes, changed.begin() + 16);
        return NarrowPath::too_big(changed, 700);
    };
    for (const auto& [source, destination] : {std::pair{ROUTER, ROUTER}, std::pair{OUR_ADDRESS, NEIGHBOUR}})
        network.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Icmp, quoting(source, destination));
    EXPECT_EQ(network.stack.tcp.connection(peer.id)->mss, 1460u);
    network.receive_ip(ROUTER, OUR_ADDRESS, Protocol::Icmp, quoting(OUR_ADDRESS, ROUTER));
    EXPECT_EQ(network.stack.tcp.connection(peer.id)->mss, 660u);
}

TEST(Segmentation, ACardThatCutsSegmentsPutsTheSameFramesOnTheWire) {
    constexpr size_t SIZE = 40'000; // ends in a short segment

    std::vector<Packet> sent_whole;
    Counters counted_whole;
    {
        NetworkModel network;
        sent_whole = send_to_router(network, SIZE);
        counted_whole = network.stack.report();
    }
    ASSERT_GT(sent_whole.size(), 28u);

    NetworkModel network;
    network.card.cut_limit = 8 * 1460;
    EXPECT_EQ(send_to_router(network, SIZE), sent_whole);
    EXPECT_GE(network.card.frames_cut, 4u);
    EXPECT_EQ(network.stack.report().tx_packets, counted_whole.tx_packets);
    EXPECT_EQ(network.stack.report().tx_bytes, counted_whole.tx_bytes);
}

TEST(Routing, NeedsAGatewayForOtherNetworks) {
    NetworkModel network{false};
    EXPECT_FALSE(network.stack.udp_send(FAR_AWAY, {1, 2}));
    EXPECT_TRUE(network.stack.udp_send(NEIGHBOUR, {1, 2}));
}

// A card on the segment that tells us of `address`, asking or answering.
Mac card_number(uint32_t number) {
    return {{0x52, 0x55, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)}};
}

void arp_from(NetworkModel& network, Mac card, Ipv4 address, ArpOperation operation = ArpOperation::Request) {
    network.receive(ethernet(BROADCAST_MAC, card, EtherType::Arp, arp({operation, card, address, {}, OUR_ADDRESS})));
}

size_t entries_of(const Report& report, Mac card) {
    return std::ranges::count(report.arp, card, &ArpRow::mac);
}

bool knows(const Report& report, Ipv4 address) {
    return std::ranges::contains(report.arp, address, &ArpRow::address);
}

TEST_F(Network, LearnsOnlyThoseWhoAskForItAndNotWithoutEnd) {
    receive_arp(ArpOperation::Request, NEIGHBOUR, ROUTER);
    EXPECT_TRUE(stack.report().arp.empty() && take().empty());

    for (uint32_t host = 1; host <= 2000; ++host)
        arp_from(*this, card_number(host), Ipv4::from_number(host));
    EXPECT_EQ(take().size(), 2000u);
    EXPECT_EQ(stack.report().arp.size(), Stack::MAX_ARP_ENTRIES);

    wait(300'000);
    EXPECT_TRUE(stack.report().arp.empty());
}

// A card that floods the segment with made-up addresses, from one card or from a new card each time, asking or
// answering, pushes out neither the gateway, nor the name server, nor the peer of a live connection: it gives up its
// own entries first, and one card holds no more than its share.
TEST(ArpTable, AFloodLeavesTheEntriesThatTheSystemUses) {
    constexpr Ipv4 NAME_SERVER{{10, 0, 0, 53}};
    constexpr Ipv4 CLIENT{{10, 0, 0, 9}};
    constexpr uint16_t PORT = 80;
    const auto dns = std::vector<uint8_t>{6, 4, 10, 0, 0, 53, 3, 4, 10, 0, 0, 1};
    for (const bool many_cards : {false, true}) {
        for (const ArpOperation operation : {ArpOperation::Request, ArpOperation::Reply}) {
            SCOPED_TRACE(testing::Message() << "many cards " << many_cards << ", operation " << int(operation));
            NetworkModel network{true, not_random, dns};
            arp_from(network, ROUTER_MAC, ROUTER, ArpOperation::Reply);
            arp_from(network, card_number(53), NAME_SERVER, ArpOperation::Reply);
            network.wait(10);

            const tcp::Id listener = network.stack.tcp.listen(PORT).value();
            arp_from(network, card_number(9), CLIENT);
            const TcpHeader syn{7000, PORT, 1000, 0, SYN, 1000, 1460};
            network.receive_ip(CLIENT, OUR_ADDRESS, Protocol::Tcp, wire::tcp(CLIENT, OUR_ADDRESS, syn, {}));
            const auto sent = parse_ipv4(parse_ethernet(network.card.sent.back())->payload).value();
            const uint32_t iss = parse_tcp(sent.source, sent.destination, sent.payload)->seq;
            const TcpHeader ack{7000, PORT, 1001, iss + 1, ACK, 1000};
            network.receive_ip(CLIENT, OUR_ADDRESS, Protocol::Tcp, wire::tcp(CLIENT, OUR_ADDRESS, ack, {}));
            ASSERT_TRUE(network.stack.tcp.accept(listener));
            network.wait(10);

            constexpr Mac FLOODER{{0x52, 0x56, 0, 0, 0, 1}};
            for (uint32_t forged = 0; forged < 4 * Stack::MAX_ARP_ENTRIES; ++forged) {
                const Mac card = many_cards ? card_number(100'000 + forged) : FLOODER;
                arp_from(network, card, Ipv4::from_number(OUR_ADDRESS.number() + 1000 + forged), operation);
                network.wait(1);
            }

            const Report report = network.stack.report();
            EXPECT_TRUE(knows(report, ROUTER));
            EXPECT_TRUE(knows(report, NAME_SERVER));
            EXPECT_TRUE(knows(report, CLIENT));
            EXPECT_LE(report.arp.size(), Stack::MAX_ARP_ENTRIES);
            if (!many_cards)
                EXPECT_EQ(entries_of(report, FLOODER), Stack::ARP_ENTRIES_OF_A_PEER);
        }
    }
}

// Neither an echo to the whole network nor anything from an address that no host can have is answered, or the
// machine would make one datagram many, or send its answer to everyone.
TEST_F(Network, AnswersWhatIsAddressedToIt) {
    receive_arp(ArpOperation::Reply, ROUTER, OUR_ADDRESS);
    constexpr Ipv4 DIRECTED_BROADCAST{{10, 0, 0, 255}};
    const std::tuple<Ipv4, Ipv4, size_t, size_t> cases[] = {
        {ROUTER, OUR_ADDRESS, 1, 1},
        {ROUTER, BROADCAST_ADDRESS, 1, 0},
        {ROUTER, DIRECTED_BROADCAST, 0, 0},
        {ROUTER, NEIGHBOUR, 0, 0},
        {BROADCAST_ADDRESS, OUR_ADDRESS, 0, 0},
        {DIRECTED_BROADCAST, OUR_ADDRESS, 0, 0},
        {NO_ADDRESS, OUR_ADDRESS, 0, 0},
        {{{127, 0, 0, 1}}, OUR_ADDRESS, 0, 0},
        {{{224, 0, 0, 1}}, OUR_ADDRESS, 0, 0},
    };

    for (const auto& [source, destination, echoes, resets] : cases) {
        const std::string what = source.to_string() + " to " + destination.to_string();
        receive_ip(source, destination, Protocol::Icmp, icmp_echo({IcmpType::EchoRequest}));
        EXPECT_EQ(take().size(), echoes) << what;
        receive_ip(source, destination, Protocol::Tcp, wire::tcp(source, destination, {.flags = SYN}, {}));
        EXPECT_EQ(take().size(), resets) << what;
    }
}

// A /31 has no broadcast address, and a /32 none but our own (RFC 3021): the router, whichever address it has, is
// heard, and so is what it forwards, while an echo or a SYN in a frame for every card is still not answered.
TEST(Leases, OnTheNarrowestLinksTheRouterIsHeard) {
    constexpr Ipv4 OTHER_HALF{{10, 0, 0, 14}};
    const std::tuple<uint8_t, Ipv4> leases[] = {{31, OTHER_HALF}, {32, ROUTER}};
    for (const auto& [prefix, gateway] : leases) {
        const uint32_t mask = ~uint32_t{0} << (32 - prefix);
        std::vector<uint8_t> options{1, 4};
        options.append_range(Ipv4::from_number(mask).bytes);
        options.append_range(std::array<uint8_t, 2>{3, 4});
        options.append_range(gateway.bytes);
        NetworkModel network{true, not_random, options};
        network.receive_arp(ArpOperation::Reply, gateway, OUR_ADDRESS);
        const std::string what = "/" + std::to_string(prefix) + " through " + gateway.to_string();

        for (const Ipv4 source : {gateway, FAR_AWAY}) {
            network.receive_ip(source, OUR_ADDRESS, Protocol::Icmp, icmp_echo({IcmpType::EchoRequest}));
            EXPECT_EQ(std::exchange(network.card.sent, {}).size(), 1u) << what << " from " << source.to_string();
            network.receive_ip(source, OUR_ADDRESS, Protocol::Tcp, wire::tcp(source, OUR_ADDRESS, {.flags = SYN}, {}));
            EXPECT_EQ(std::exchange(network.card.sent, {}).size(), 1u) << what << " from " << source.to_string();
        }

        const Packet syn =
            ipv4(gateway, OUR_ADDRESS, Protocol::Tcp, 0, wire::tcp(gateway, OUR_ADDRESS, {.flags = SYN}, {}));
        network.receive(ethernet(BROADCAST_MAC, ROUTER_MAC, EtherType::Ipv4, syn));
        EXPECT_TRUE(network.card.sent.empty()) << what;
    }
}

TEST_F(Network, RecordsOnlyTheAnswerToAPingOfItsOwn) {
    receive_arp(ArpOperation::Reply, ROUTER, OUR_ADDRESS);
    ASSERT_TRUE(stack.start_ping({ROUTER, 1}));
    const Packet request = take().at(0);
    IcmpMessage reply = parse_icmp(parse_ipv4(parse_ethernet(request)->payload)->payload).value();
    reply.type = IcmpType::EchoReply;

    wait(3);
    receive_ip(NEIGHBOUR, OUR_ADDRESS, Protocol::Icmp, icmp_echo(reply));
    EXPECT_FALSE(stack.ping_round_trip_ns({ROUTER, 1}) || stack.ping_round_trip_ns({NEIGHBOUR, 1}));
    receive_ip(ROUTER, OUR_ADDRESS, Protocol::Icmp, icmp_echo(reply));
    EXPECT_EQ(stack.ping_round_trip_ns({ROUTER, 1}), 3'000'000u);
}

TEST_F(Network, TakesFramesInBatchesAndQueuesOnlySoManyDatagrams) {
    const uint16_t port = stack.udp_bind().value();
    const Packet packet = ipv4(ROUTER, OUR_ADDRESS, Protocol::Udp, 0, udp(ROUTER, OUR_ADDRESS, {53, port}));
    card.arriving.assign(100, ethernet(OUR_MAC, ROUTER_MAC, EtherType::Ipv4, packet));
    EXPECT_EQ(stack.run_pass().frames, 64u);

    size_t queued = 0;
    while (stack.udp_receive(port))
        ++queued;
    EXPECT_EQ(queued, 32u);
}

TEST_F(Network, AReleaseLeavesThoughTheServersAddressIsUnknown) {
    stack.dhcp_release();
    const Packet frame = take().at(0);
    EXPECT_EQ(parse_ethernet(frame)->destination, BROADCAST_MAC);
    EXPECT_EQ(parse_ipv4(parse_ethernet(frame)->payload).value().destination, ROUTER);
    EXPECT_TRUE(!stack.config() && stack.report().arp.empty());
}

TEST_F(Network, OnlyAnUnpluggedAdapterGivesWay) {
    card.up = false;
    EXPECT_FALSE(stack.card_is_unplugged());
    card.name = "USB Ethernet";
    ASSERT_TRUE(stack.card_is_unplugged());

    stack.replace_card(std::make_unique<ModelCard>());
    EXPECT_EQ(stack.status_text(), "eth: link down");
    wait(0);
    EXPECT_EQ(stack.status_text(), "eth: dhcp discover");
}

} // namespace
} // namespace net
