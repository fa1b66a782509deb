// Packet formats. That other stacks agree with them is shown by the system tests.
#include <gtest/gtest.h>
#include <random>

#include "net/wire.h"

namespace net::wire {
namespace {

constexpr Ipv4 FROM{{10, 0, 0, 1}};
constexpr Ipv4 TO{{10, 0, 0, 2}};

TEST(Wire, AddressesParseStrictly) {
    for (const auto* text : {"1.2.3.4", "+1.2.3.4", "001.2.3.04"})
        EXPECT_EQ(Ipv4::parse(text).value().to_string(), "1.2.3.4");
    for (const auto* text : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1..2.3", "-1.2.3.4", "1.2.3.4 ", "+.2.3.4"})
        EXPECT_FALSE(Ipv4::parse(text)) << text;
}

TEST(Wire, ChecksumAgreesWithTheDefinitionHoweverTheStreamIsCut) {
    std::mt19937 random;
    for (size_t size = 0; size < 400; ++size) {
        Packet bytes(size, 0xFF);
        if (size % 3 != 0)
            std::ranges::generate(bytes, std::ref(random));

        uint32_t sum = 0;
        for (size_t index = 0; index < size; ++index) {
            sum += bytes[index] << (index % 2 == 0 ? 8 : 0);
            sum = (sum & 0xFFFF) + (sum >> 16);
        }

        const base::Bytes all = bytes;
        const size_t cut = random() % (size + 1);
        EXPECT_EQ(checksum({all.first(cut), {}, all.subspan(cut)}), uint16_t(~sum)) << size;
    }
}

TEST(Wire, UdpChecksumsAreCheckedUnlessAbsent) {
    // A payload equal to the checksum without it brings the sum to zero.
    const Packet blank = udp(FROM, TO, {1, 2, Packet{0, 0}});
    Packet datagram = udp(FROM, TO, {1, 2, Packet{blank[6], blank[7]}});
    EXPECT_EQ(base::load_be<uint16_t>(datagram, 6), 0xFFFF);
    EXPECT_TRUE(parse_udp(FROM, TO, datagram));

    datagram.back() ^= 1;
    EXPECT_FALSE(parse_udp(FROM, TO, datagram));
    base::store_be<uint16_t>(datagram, 6, 0);
    EXPECT_TRUE(parse_udp(FROM, TO, datagram));

    for (const uint16_t length : {7, 11}) {
        base::store_be<uint16_t>(datagram, 4, length);
        EXPECT_FALSE(parse_udp(FROM, TO, datagram));
    }
}

TEST(Wire, FragmentsAndImpossibleIpHeadersAreRefused) {
    const std::pair<size_t, uint8_t> changes[] = {{0, 0x65}, {0, 0x44}, {0, 0x4F}, {3, 19}, {3, 25}, {6, 0x20}, {7, 1}};
    for (const auto [offset, value] : changes) {
        Packet packet = ipv4(FROM, TO, Protocol::Udp, 1, Packet(4));
        packet[offset] = value;
        base::store_be<uint16_t>(packet, 10, 0);
        base::store_be<uint16_t>(packet, 10, checksum({base::Bytes{packet}.first(20)}));
        EXPECT_FALSE(parse_ipv4(packet)) << offset;
    }
}

TEST(Wire, IpOptionsMustFitTheirPlace) {
    const std::pair<Packet, bool> cases[] = {
        {{1, 1, 1, 1}, true},
        {{0, 7, 0, 0}, true},              // behind the end
        {{7, 3, 0, 1}, true},              // a route of nothing yet, and the end
        {{7, 0, 1, 1}, false},             // a length of 0
        {{1, 1, 1, 7}, false},             // no length
        {{7, 9, 0, 0, 0, 0, 0, 0}, false}, // beyond the header
    };
    for (const auto& [options, whole] : cases) {
        Packet packet = ipv4(FROM, TO, Protocol::Udp, 1, Packet(4));
        packet.insert(packet.begin() + 20, options.begin(), options.end());
        packet[0] = 0x45 + options.size() / 4;
        base::store_be<uint16_t>(packet, 2, packet.size());
        base::store_be<uint16_t>(packet, 10, 0);
        base::store_be<uint16_t>(packet, 10, checksum({base::Bytes{packet}.first(20 + options.size())}));
        EXPECT_EQ(parse_ipv4(packet).has_value(), whole) << int(options[0]) << " " << int(options[1]);
    }
}

TEST(Wire, TcpOptionsAreReadAsFarAsTheyMakeSense) {
    struct Case {
        Packet options;
        bool accepted;
        std::optional<uint16_t> mss;
        std::optional<uint8_t> wscale;
    };
    const Case cases[] = {
        {{2, 4, 5, 180, 1, 3, 3, 7}, true, 1460, 7},
        {{8, 5, 2, 4, 9, 3, 3, 7}, true, {}, 7}, // an unknown one is skipped whole
        {{0, 1, 1, 1, 2, 4, 5, 180}, true},      // behind the end
        {{8, 0, 1, 1, 2, 4, 5, 180}, true},      // behind one that would never end
        {{3, 3, 7, 1, 1, 2, 4, 5}, true, {}, 7}, // cut short
        {{1, 1, 1, 1, 1, 1, 1, 2}, false},       // without its length
    };

    for (const Case& tried : cases) {
        // The payload becomes options, and the window gives up as much of the sum as the longer header adds.
        Packet bytes = tcp(FROM, TO, {.flags = SYN, .window = 0x2000}, tried.options);
        bytes[12] += 0x20;
        bytes[14] = 0;

        const auto segment = parse_tcp(FROM, TO, bytes);
        ASSERT_EQ(segment.has_value(), tried.accepted);
        EXPECT_TRUE(!segment || (segment->mss == tried.mss && segment->wscale == tried.wscale));
        EXPECT_FALSE(parse_tcp(FROM, FROM, bytes));
    }
}

// A router quotes the datagram that it could not forward; its claim of the next link's MTU is taken only when it is
// smaller than that datagram, and never below MIN_PATH_MTU.
TEST(Wire, ARoutersWordOfATooBigDatagramIsTakenOnlyWhenItCanBeTrue) {
    const auto claim = [](uint16_t mtu, uint16_t quoted_size, uint8_t code = 4) {
        Packet quoted = ipv4(FROM, TO, Protocol::Tcp, 1, Packet(quoted_size - 20));
        quoted.resize(28);
        const Packet message = icmp_echo({IcmpType::Unreachable, 0, mtu, quoted, code});
        const auto too_big = parse_too_big(parse_icmp(message).value());
        return too_big ? too_big->path_mtu() : std::nullopt;
    };
    const std::tuple<uint16_t, uint16_t, std::optional<uint16_t>> cases[] = {
        {1000, 1500, 1000}, {68, 1500, MIN_PATH_MTU}, {1500, 1500, {}}, {9000, 1500, {}},
        {0, 1500, 1492},    {0, 1006, MIN_PATH_MTU},  {0, 68, {}}, // routers that name no size
    };
    for (const auto& [mtu, quoted_size, taken] : cases)
        EXPECT_EQ(claim(mtu, quoted_size), taken) << mtu << " " << quoted_size;
    EXPECT_FALSE(claim(1000, 1500, 3)); // a port that is unreachable

    const Packet quoted = ipv4(FROM, TO, Protocol::Tcp, 1, Packet(7));
    EXPECT_FALSE(parse_too_big(parse_icmp(icmp_echo({IcmpType::Unreachable, 0, 1000, quoted, 4})).value()));
}

} // namespace
} // namespace net::wire
