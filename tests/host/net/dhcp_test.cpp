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
