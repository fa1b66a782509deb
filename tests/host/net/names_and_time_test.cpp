// The answers of DNS and time servers.
#include <gtest/gtest.h>

#include <random>

#include "base/release.h"
#include "net/dns/cache.h"
#include "net/ntp/message.h"
#include "tests/support/network_model.h"

namespace net {
namespace {

// An alias and then two addresses, with lifetimes of 1, 600 and 300 seconds.
wire::Packet response() {
    base::Writer out;
    out.put(dns::question(7, "www.example.com.").value());
    const auto record = [&](uint16_t type, uint32_t ttl, const wire::Packet& data) {
        out.be<uint16_t>(0xC00C)
            .be<uint16_t>(type)
            .be<uint16_t>(1)
            .be<uint32_t>(ttl)
            .be<uint16_t>(data.size())
            .put(data);
    };
    record(5, 1, {1, 'a', 0xC0, 0x10});
    record(1, 600, {192, 0, 2, 1});
    record(1, 300, {192, 0, 2, 2});

    out.bytes()[2] |= 0x80;
    out.bytes()[7] = 3;
    return out.finish();
}

TEST(Dns, TakesTheAddressesBehindAnAlias) {
    EXPECT_TRUE(dns::self_test());
    const dns::Answer answer = dns::parse(response(), 7).value();
    EXPECT_EQ(answer.addresses, (dns::Addresses{{{192, 0, 2, 1}}, {{192, 0, 2, 2}}}));
    EXPECT_EQ(answer.ttl, 300u);
}

// The records after the question for the address of "other.test", whose labels begin at offsets 12 and 18.
wire::Packet answer_to_other(std::initializer_list<wire::Packet> records, uint16_t flags = 0x8180) {
    base::Writer out;
    out.put(dns::question(7, "other.test").value());
    for (const wire::Packet& record : records)
        out.put(record);
    base::store_be<uint16_t>(out.bytes(), 2, flags);
    base::store_be<uint16_t>(out.bytes(), 6, records.size());
    return out.finish();
}

wire::Packet record(const wire::Packet& owner, uint16_t type, const wire::Packet& data) {
    base::Writer out;
    out.put(owner).be<uint16_t>(type).be<uint16_t>(1).be<uint32_t>(60).be<uint16_t>(data.size()).put(data);
    return out.finish();
}

TEST(Dns, TakesOnlyTheAddressesOfTheNameAndOfWhatItIsAnAliasOf) {
    using enum dns::Error;
    const wire::Packet OTHER{0xC0, 12}, BANK{4, 'b', 'a', 'n', 'k', 4, 't', 'e', 's', 't', 0};
    const wire::Packet BANK_BY_POINTER{4, 'B', 'a', 'n', 'k', 0xC0, 18}; // "bank" and the question's "test"
    const wire::Packet ADDRESS{192, 0, 2, 1};
    constexpr uint16_t A = 1, CNAME = 5;

    const std::tuple<const char*, wire::Packet, dns::Result<dns::Addresses>> cases[] = {
        {"another owner's", answer_to_other({record(BANK, A, ADDRESS)}), std::unexpected(NotFound)},
        {"behind an alias", answer_to_other({record(OTHER, CNAME, BANK_BY_POINTER), record(BANK, A, ADDRESS)}),
         dns::Addresses{{{192, 0, 2, 1}}}},
        {"aliases in a ring", answer_to_other({record(OTHER, CNAME, BANK), record(BANK, CNAME, OTHER)}),
         std::unexpected(NotFound)},
        {"an owner that points at itself", answer_to_other({record({0xC0, 28}, A, ADDRESS)}),
         std::unexpected(ServerFailure)},
        {"an owner that points past the end", answer_to_other({record({0xC0, 0xF0}, A, ADDRESS)}),
         std::unexpected(ServerFailure)},
        {"an owner that points into itself", answer_to_other({record({1, 'x', 0xC0, 29}, A, ADDRESS)}),
         std::unexpected(ServerFailure)},
        {"an alias whose name runs out of its data", answer_to_other({record(OTHER, CNAME, {4, 'b'})}),
         std::unexpected(ServerFailure)},
        {"a truncated answer", answer_to_other({record(OTHER, A, ADDRESS)}, 0x8380), std::unexpected(ServerFailure)},
    };
    for (const auto& [what, response, expected] : cases) {
        const auto answer = dns::parse(response, 7);
        EXPECT_EQ(answer.transform([](const dns::Answer& taken) { return taken.addresses; }), expected) << what;
    }
    EXPECT_TRUE(dns::is_truncated(answer_to_other({}, 0x8380)) && !dns::is_truncated(answer_to_other({})));
}

TEST(Dns, TellsAMissingNameFromABrokenAnswer) {
    using enum dns::Error;
    const std::tuple<size_t, uint8_t, dns::Error> changes[] = {
        {1, 8, ServerFailure}, {2, 0x01, ServerFailure}, {3, 2, ServerFailure}, {3, 3, NotFound}, {7, 1, NotFound}};
    for (const auto& [offset, value, error] : changes) {
        wire::Packet changed = response();
        changed[offset] = value;
        EXPECT_EQ(dns::parse(changed, 7).error(), error) << offset;
    }

    const wire::Packet whole = response();
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(dns::parse(base::Bytes{whole}.first(size), 7).error(), ServerFailure) << size;
    EXPECT_FALSE(dns::query(7, "") || dns::query(7, std::string(64, 'a')));
}

// The longest name there is: 127 labels of one letter, 253 characters, answered with a pointer to the question.
TEST(Dns, TheLongestNameResolves) {
    std::string name = "a";
    for (int label = 1; label < 127; ++label)
        name += ".a";
    ASSERT_EQ(name.size(), 253);

    base::Writer out;
    out.put(dns::question(7, name).value());
    out.be<uint16_t>(0xC00C).be<uint32_t>(0x0001'0001).be<uint32_t>(60).be<uint16_t>(4).be<uint32_t>(0xC000'0209);
    out.bytes()[2] |= 0x80;
    out.bytes()[7] = 1;
    const auto answer = dns::parse(out.bytes(), 7);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->addresses, (dns::Addresses{wire::Ipv4{{192, 0, 2, 9}}}));
    EXPECT_TRUE(dns::answers(out.bytes(), 7, name));
}

// A server that does not speak EDNS, or speaks another version of it, says so; every other answer is taken as it is.
TEST(Dns, AServerThatDoesNotTakeTheOptionsRecordIsKnown) {
    const std::string_view name = "www.example.com";
    const auto reply = [&](uint16_t flags, bool with_question, std::optional<uint8_t> extended_code = std::nullopt) {
        base::Writer out;
        out.put(dns::question(7, name).value());
        base::store_be<uint16_t>(out.bytes(), 2, flags);
        if (!with_question)
            out.bytes()[5] = 0;
        wire::Packet packet =
            with_question ? out.finish() : wire::Packet(out.bytes().begin(), out.bytes().begin() + 12);
        if (extended_code) {
            base::Writer options;
            options.put(packet).u8(0).be<uint16_t>(41).be<uint16_t>(1232).u8(*extended_code).u8(0).be<uint16_t>(0);
            options.be<uint16_t>(0);
            base::store_be<uint16_t>(options.bytes(), 10, 1);
            packet = options.finish();
        }
        return packet;
    };
    const std::tuple<wire::Packet, bool> cases[] = {
        {reply(0x8101, true), true},     // a format error
        {reply(0x8101, false), true},    // without the question
        {reply(0x8104, true), true},     // not implemented
        {reply(0x8180, true, 1), true},  // BADVERS: 16, in the options record and the header together
        {reply(0x8180, true, 0), false}, // version 0 taken
        {reply(0x8182, true), false},    // a server failure
        {reply(0x8183, true), false},    // no such name
        {reply(0x0101, true), false},    // not a response
    };
    for (size_t index = 0; const auto& [packet, refuses] : cases)
        EXPECT_EQ(dns::refuses_options(packet, 7, name), refuses) << index++;
    EXPECT_FALSE(dns::refuses_options(reply(0x8101, true), 8, name) ||
                 dns::refuses_options(reply(0x8101, true), 7, "www.example.org"));
}

TEST(Dns, TakesOnlyAnAnswerToTheQuestionAsked) {
    const std::string_view name = "www.example.com";
    EXPECT_TRUE(dns::answers(response(), 7, name) && dns::answers(response(), 7, "WWW.Example.COM."));

    const std::tuple<size_t, uint8_t> changes[] = {
        {1, 8},                                   // another id
        {2, 0x01},                                // a query, not a response
        {5, 2},                                   // two questions
        {13, 'v'}, {16, 2}, {12, 0xC0},           // another name, a label cut short, a pointer
        {30, 28}, {32, 3},                        // another type, another class
    };
    for (const auto& [offset, value] : changes) {
        wire::Packet changed = response();
        changed[offset] = value;
        EXPECT_FALSE(dns::answers(changed, 7, name)) << offset;
    }
    EXPECT_FALSE(dns::answers(response(), 7, "www.example.org") || dns::answers(response(), 7, "example.com") ||
                 dns::answers(response(), 7, "www.example.com.tr"));
    EXPECT_FALSE(dns::answers(base::Bytes{response()}.first(32), 7, name));
}

// Someone who cannot see the queries, but learnt the port of the last one, sends an answer with every id to that port
// and to those around it, forged from the server, before each lookup's true answer arrives.
std::mt19937 chance;
bool by_chance = false;

uint32_t random_once_leased() {
    return by_chance ? chance() : support::NOT_RANDOM;
}

TEST(Dns, ABlindSprayOfEveryIdPoisonsNoLookup) {
    using namespace wire;
    constexpr Ipv4 SERVER = support::ROUTER;
    constexpr Ipv4 TRUE_ADDRESS{{192, 0, 2, 10}}, FORGED_ADDRESS{{198, 51, 100, 66}};
    constexpr int SPREAD = 2;
    constexpr uint32_t QUEUED_AT_MOST = 32; // datagrams a port keeps until they are taken

    by_chance = false;
    support::NetworkModel network{true, random_once_leased};
    by_chance = true;
    network.receive_arp(ArpOperation::Reply, SERVER, support::OUR_ADDRESS);

    const auto answer = [](uint16_t id, const std::string& name, Ipv4 address) {
        base::Writer out;
        out.put(dns::question(id, name).value()).be<uint16_t>(0xC00C).be<uint32_t>(0x0001'0001).be<uint32_t>(600);
        out.be<uint16_t>(4).put(address.bytes);
        out.bytes()[2] |= 0x80;
        out.bytes()[7] = 1;
        return out.finish();
    };
    const auto from_server = [&](uint16_t port, const Packet& message) {
        const Packet datagram = udp(SERVER, support::OUR_ADDRESS, {dns::PORT, port, message});
        return ethernet(support::OUR_MAC, support::ROUTER_MAC, EtherType::Ipv4,
                        ipv4(SERVER, support::OUR_ADDRESS, Protocol::Udp, 0, datagram));
    };

    std::optional<uint16_t> last_port;
    for (int lookup = 0; lookup < 3; ++lookup) {
        const std::string name = "host" + std::to_string(lookup) + ".example.com";
        const uint16_t port = network.stack.udp_bind().value();
        const uint16_t id = chance();
        ASSERT_TRUE(network.stack.udp_send(SERVER, {port, dns::PORT, dns::query(id, name).value()}));

        // As the resolver takes what arrives: from the server's port 53, and the answer to its question.
        std::optional<dns::Result<dns::Answer>> taken;
        const auto deliver = [&] {
            while (!network.card.arriving.empty()) {
                network.stack.run_pass();
                while (const auto datagram = network.stack.udp_receive(port)) {
                    if (!taken && datagram->source == SERVER && datagram->source_port == dns::PORT &&
                        dns::answers(datagram->payload, id, name))
                        taken = dns::parse(datagram->payload, id);
                }
            }
        };

        for (int target = last_port.value_or(port) - SPREAD; last_port && target <= *last_port + SPREAD; ++target) {
            for (uint32_t guess = 0; guess <= UINT16_MAX; ++guess) {
                network.card.arriving.push_back(from_server(target, answer(guess, name, FORGED_ADDRESS)));
                if (guess % QUEUED_AT_MOST == 0)
                    deliver();
            }
            deliver();
        }
        network.card.arriving.push_back(from_server(port, answer(id, name, TRUE_ADDRESS)));
        deliver();

        ASSERT_TRUE(taken && *taken) << name;
        EXPECT_EQ((*taken)->addresses, dns::Addresses{TRUE_ADDRESS}) << name << " from port " << port;
        network.stack.udp_unbind(port);
        last_port = port;
    }
}

TEST(Dns, TheCacheLimitsLifetimesAndItsSize) {
    dns::Cache cache;
    cache.store("brief", {{wire::NO_ADDRESS}, 0}, 0);
    cache.store("lasting", {{wire::NO_ADDRESS}, 86'400}, 0);
    EXPECT_TRUE(cache.find("brief", 4999) && cache.find("lasting", 3'599'999));
    EXPECT_FALSE(cache.find("brief", 5000) || cache.find("lasting", 3'600'000));

    for (size_t name = 0; name < dns::Cache::CAPACITY; ++name)
        cache.store(std::to_string(name), {{wire::NO_ADDRESS}, 60}, 0);
    EXPECT_TRUE(!cache.find("brief", 0) && cache.find("lasting", 0));
}

TEST(Ntp, ReadsTheTimeOfBothErasFromServersThatKnowItAndAnswerThisRequest) {
    constexpr uint64_t NONCE = 0x0123'4567'89AB'CDEF;
    const auto request = ntp::request(NONCE);
    EXPECT_EQ(request[0], 0x23);
    EXPECT_EQ(base::load_be<uint64_t>(request, 40), NONCE);

    const auto time_of = [](uint64_t timestamp, uint8_t first = 0x24, uint8_t stratum = 2, uint64_t echoed = NONCE) {
        auto reply = base::Writer{}.u8(first).u8(stratum).zeros(22).be<uint64_t>(echoed).zeros(8);
        return ntp::parse(reply.be<uint64_t>(timestamp).bytes(), NONCE);
    };
    constexpr uint64_t IN_2027 = uint64_t{4'007'750'400} << 32;

    EXPECT_EQ(time_of(IN_2027 + 0x7FFF'FFFF), 1'798'761'600);
    EXPECT_EQ(time_of(IN_2027 + 0x8000'0000), 1'798'761'601);
    EXPECT_EQ(time_of(uint64_t{1} << 32), 2'085'978'497);
    EXPECT_FALSE(time_of(0) || time_of(IN_2027, 0x23) || time_of(IN_2027, 0x24, 0) || ntp::parse({}, NONCE));
    EXPECT_FALSE(time_of(IN_2027, 0x24, 2, 0) || time_of(IN_2027, 0x24, 2, NONCE + 1));
}

// A server whose own clock is not synchronized says so, often with a time far off: it is not believed.
TEST(Ntp, RefusesAServerThatHasNoTimeToGive) {
    constexpr uint64_t IN_2046 = uint64_t{312'312'704} << 32; // in the era after February 2036
    const std::tuple<uint8_t, uint8_t, uint64_t, std::string_view> cases[] = {
        {0xE4, 16, IN_2046, "the server's clock is not synchronized"}, // leap indicator 3, stratum 16
        {0xE4, 2, IN_2046, "the server's clock is not synchronized"},
        {0x24, 16, IN_2046, "the server's clock is not synchronized"},
        {0x24, 255, IN_2046, "the server's clock is not synchronized"},
        {0x24, 0, IN_2046, "the server turns us away (stratum 0)"},
        {0x24, 2, 0, "no transmit time"},
        {0x25, 2, IN_2046, "not a server's reply"},
    };
    for (const auto& [first, stratum, timestamp, reason] : cases) {
        auto reply = base::Writer{}.u8(first).u8(stratum).zeros(22).be<uint64_t>(9).zeros(8);
        EXPECT_EQ(ntp::parse(reply.be<uint64_t>(timestamp).bytes(), 9), std::unexpected(reason)) << int(first);
    }
    // Leap indicators 1 and 2 announce a leap second, and the time is good.
    auto announcing = base::Writer{}.u8(0x64).u8(2).zeros(22).be<uint64_t>(9).zeros(8);
    EXPECT_EQ(ntp::parse(announcing.be<uint64_t>(IN_2046).bytes(), 9), 2'398'291'200);
}

// A server that echoes the nonce is on the path, and may say any time: none before this release is taken.
TEST(Ntp, TakesNoTimeBeforeThisRelease) {
    constexpr int64_t FROM_1900 = 2'208'988'800;
    const auto time_of = [](int64_t unix_seconds) {
        const uint64_t timestamp = uint64_t(unix_seconds + FROM_1900) << 32;
        auto reply = base::Writer{}.u8(0x24).u8(2).zeros(22).be<uint64_t>(1).zeros(8);
        return ntp::parse(reply.be<uint64_t>(timestamp).bytes(), 1);
    };
    const std::tuple<int64_t, bool> cases[] = {
        {315'532'800, false},             // 1980-01-01
        {946'684'800, false},             // 2000-01-01, where a clock chip without its battery starts
        {1'600'000'001, false},           // just past the old bound of the certificate check
        {base::RELEASED_AT - 1, false},
        {base::RELEASED_AT, true},
    };
    for (const auto& [seconds, taken] : cases)
        EXPECT_EQ(time_of(seconds).value_or(0), taken ? seconds : 0) << seconds;
    EXPECT_FALSE(base::clock_can_be_right(base::RELEASED_AT - 1));
    EXPECT_TRUE(base::clock_can_be_right(base::RELEASED_AT));
}

} // namespace
} // namespace net
