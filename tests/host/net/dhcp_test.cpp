// The DHCP client against a scripted server. Its jitter is 0 here.
#include <gtest/gtest.h>

#include "net/dhcp/client.h"
#include "tests/support/network_model.h"

namespace net::dhcp {
namespace {

using support::dhcp_reply;
using Events = std::vector<std::string>;

std::string name_of(base::Bytes message) {
    constexpr std::array NAMES{"", "discover", "", "request", "decline", "", "", "release"};
    return NAMES.at(message[242]);
}

class Dhcp : public testing::Test {
protected:
    Dhcp() { client.link_up(now); }

    // What the client does until that second, as "second what".
    Events run_until(uint64_t last_second) {
        Events events;
        for (; now <= last_second * 1000; now += 1000) {
            for (int step = 0; step < 3; ++step) {
                if (const std::string what = describe(client.poll(now)); !what.empty())
                    events.push_back(std::to_string(now / 1000) + ' ' + what);
            }
        }
        now = last_second * 1000;
        return events;
    }

    std::string hear(Type type) { return describe(client.receive(dhcp_reply(type), now)); }

    // The lease of an hour starts at second 1.
    void bind() {
        run_until(0);
        hear(Type::Offer);
        EXPECT_EQ(hear(Type::Ack), "probe");
        EXPECT_EQ(run_until(1), Events{"1 configure"});
    }

    static std::string describe(const Outcome& outcome) {
        constexpr size_t FRAME_HEADERS = 14 + 20 + 8;
        if (const auto* broadcast = std::get_if<Broadcast>(&outcome))
            return name_of(base::Bytes{broadcast->frame}.subspan(FRAME_HEADERS));
        if (const auto* unicast = std::get_if<Unicast>(&outcome))
            return name_of(unicast->message) + " to " + unicast->server.to_string();
        if (const auto* lost = std::get_if<Lost>(&outcome))
            return std::string{lost->reason};
        return std::holds_alternative<Probe>(outcome)       ? "probe"
               : std::holds_alternative<Configure>(outcome) ? "configure"
                                                            : "";
    }

    Client client{support::OUR_MAC, support::not_random};
    uint64_t now = 0;
};

TEST(DhcpReply, MissingAndContradictoryOptionsGetDefaults) {
    EXPECT_TRUE(self_test());

    for (const wire::Packet& options : std::initializer_list<wire::Packet>{
             {}, {58, 4, 0, 0, 0x13, 0x88}, {59, 4, 0, 0, 3, 0xE8}, {3, 3, 1, 2, 3}, {0, 0, 51}, {255, 1, 1}}) {
        const Lease lease = parse(dhcp_reply(Type::Ack, options)).value().lease;
        EXPECT_EQ(std::tuple(lease.lease_time, lease.t1, lease.t2), std::tuple(3600u, 1800u, 3150u));
        EXPECT_TRUE(lease.netmask.number() == 0xFFFF'FF00 && lease.router == wire::NO_ADDRESS);
    }

    for (const wire::Packet& options : std::initializer_list<wire::Packet>{{1, 3, 255, 255, 0}, {53, 0}, {12, 9, 'x'}})
        EXPECT_FALSE(parse(dhcp_reply(Type::Ack, options)));
    EXPECT_EQ(parse(dhcp_reply(Type::Ack, {15, 2, 'a', 0xFF})).value().lease.domain, "a\uFFFD");
}

// Options that did not fit go on in the `file` and `sname` fields, when option 52 says so in the options field.
TEST(DhcpReply, OptionsGoOnInTheFieldsThatTheServerOverloads) {
    const auto lease_of = [](std::vector<uint8_t> options, uint8_t in_file_too = 0) {
        wire::Packet reply = dhcp_reply(Type::Ack, std::move(options));
        const uint8_t in_file[] = {3, 4, 10, 0, 0, 7, 52, 1, in_file_too, 255};
        const uint8_t in_sname[] = {6, 4, 10, 0, 0, 8, 0, 255};
        std::ranges::copy(in_file, reply.begin() + 108);
        std::ranges::copy(in_sname, reply.begin() + 44);
        return parse(reply).value().lease;
    };
    const wire::Ipv4 router{{10, 0, 0, 7}};
    const std::vector<wire::Ipv4> dns{{{10, 0, 0, 8}}};
    const std::tuple<std::vector<uint8_t>, wire::Ipv4, std::vector<wire::Ipv4>> cases[] = {
        {{}, wire::NO_ADDRESS, {}},
        {{52, 1, 1}, router, {}},
        {{52, 1, 2}, wire::NO_ADDRESS, dns},
        {{52, 1, 3, 6, 4, 1, 1, 1, 1}, router, dns}, // sname comes last, and its option 6 replaces the first
    };
    for (const auto& [options, gateway, servers] : cases) {
        const Lease lease = lease_of(options);
        EXPECT_EQ(std::tie(lease.router, lease.dns), std::tie(gateway, servers)) << options.size();
    }
    // Only the options field may overload the others.
    EXPECT_EQ(lease_of({}, 2).dns, std::vector<wire::Ipv4>{});
    EXPECT_FALSE(parse(dhcp_reply(Type::Ack, {52, 0})));
}

TEST_F(Dhcp, BacksOffAndFallsBackToDiscovery) {
    EXPECT_EQ(run_until(50), (Events{"0 discover", "1 discover", "3 discover", "7 discover", "15 discover",
                                     "31 discover", "47 discover"}));
    hear(Type::Offer);
    EXPECT_EQ(run_until(65), (Events{"50 request", "51 request", "53 request", "57 request", "65 discover"}));
}

TEST_F(Dhcp, IgnoresRepliesForOthers) {
    run_until(0);
    for (const size_t xid_or_mac : {4, 33}) {
        wire::Packet offer = dhcp_reply(Type::Offer);
        offer[xid_or_mac] ^= 1;
        client.receive(offer, now);
        EXPECT_EQ(client.state(), State::Selecting);
    }
}

TEST_F(Dhcp, RenewsRebindsAndExpires) {
    bind();
    EXPECT_EQ(run_until(1801), Events{"1801 request to 10.0.0.1"});
    EXPECT_EQ(hear(Type::Ack), "configure");

    EXPECT_EQ(run_until(4950).at(1), "4276 request to 10.0.0.1");
    EXPECT_EQ(run_until(5176), (Events{"4951 request", "5176 request"}));
    run_until(5400);
    EXPECT_EQ(run_until(5401), (Events{"5401 lease expired", "5401 discover"}));
}

TEST_F(Dhcp, ARefusalCountsOnlyWhenItHasAsked) {
    bind();
    EXPECT_EQ(hear(Type::Nak), "");
    client.renew(now);
    EXPECT_EQ(hear(Type::Nak), "NAK");
    EXPECT_EQ(run_until(1), Events{"1 discover"});
}

// A second server on the segment, which knows nothing of the first one's offer or lease, refuses it: only the server
// asked may refuse, unless the client asked all of them.
TEST_F(Dhcp, OnlyTheServerAskedMayRefuse) {
    const auto nak_from = [&](uint8_t last) {
        return describe(client.receive(dhcp_reply(Type::Nak, {54, 4, 10, 0, 0, last}), now));
    };
    run_until(0);
    hear(Type::Offer);
    EXPECT_EQ(run_until(0), Events{"0 request"});
    EXPECT_EQ(nak_from(9), "");
    EXPECT_EQ(client.state(), State::Requesting);
    EXPECT_EQ(hear(Type::Ack), "probe");
    EXPECT_EQ(run_until(1), Events{"1 configure"});

    EXPECT_EQ(run_until(1801), Events{"1801 request to 10.0.0.1"});
    EXPECT_EQ(nak_from(9), "");
    EXPECT_EQ(client.state(), State::Renewing);
    run_until(3151);
    EXPECT_EQ(client.state(), State::Rebinding);
    EXPECT_EQ(nak_from(9), "NAK");
}

TEST_F(Dhcp, ARoundThatEveryServerRefusesWaitsLongerThanTheLast) {
    std::vector<uint64_t> discovers;
    for (int round = 0; round < 9; ++round) {
        uint64_t second = now / 1000;
        while (run_until(second) != Events{std::to_string(second) + " discover"})
            ++second;
        discovers.push_back(second);
        hear(Type::Offer);
        EXPECT_EQ(run_until(second), Events{std::to_string(second) + " request"});
        hear(Type::Nak);
    }
    EXPECT_EQ(discovers, (std::vector<uint64_t>{0, 0, 0, 1, 3, 7, 15, 31, 47}));

    // A lease ends the count.
    EXPECT_EQ(run_until(63), Events{"63 discover"});
    hear(Type::Offer);
    run_until(63);
    hear(Type::Ack);
    run_until(64);
    client.renew(now);
    run_until(64);
    hear(Type::Nak);
    EXPECT_EQ(run_until(64), Events{"64 discover"});
}

TEST_F(Dhcp, DeclinesAnAddressThatIsInUse) {
    run_until(0);
    hear(Type::Offer);
    hear(Type::Ack);
    client.saw_address_in_use(support::OUR_ADDRESS);
    EXPECT_EQ(run_until(10), (Events{"0 decline", "10 discover"}));
}

TEST_F(Dhcp, AsksForItsOldAddressWhenTheLinkReturns) {
    bind();
    client.link_down();
    client.renew(now);
    EXPECT_EQ(run_until(10), Events{});

    client.link_up(now);
    EXPECT_EQ(run_until(13), (Events{"10 request", "11 request", "13 discover"}));
}

TEST_F(Dhcp, IdlesAfterARelease) {
    bind();
    EXPECT_EQ(describe(client.release().value()), "release to 10.0.0.1");
    EXPECT_EQ(run_until(5000), Events{});
    client.renew(now);
    EXPECT_EQ(run_until(5000), Events{"5000 discover"});
}

} // namespace
} // namespace net::dhcp
