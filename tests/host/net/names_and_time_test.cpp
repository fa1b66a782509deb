// The answers of DNS and time servers.
#include <gtest/gtest.h>

#include "net/dns/cache.h"
#include "net/ntp/message.h"

namespace net {
namespace {

// An alias and then two addresses, with lifetimes of 1, 600 and 300 seconds.
wire::Packet response() {
    base::Writer out;
    out.put(dns::query(7, "www.example.com.").value());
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
    constexpr uint64_t IN_2026 = uint64_t{3'976'214'400} << 32;

    EXPECT_EQ(time_of(IN_2026 + 0x7FFF'FFFF), 1'767'225'600);
    EXPECT_EQ(time_of(IN_2026 + 0x8000'0000), 1'767'225'601);
    EXPECT_EQ(time_of(uint64_t{1} << 32), 2'085'978'497);
    EXPECT_FALSE(time_of(0) || time_of(IN_2026, 0x23) || time_of(IN_2026, 0x24, 0) || ntp::parse({}, NONCE));
    EXPECT_FALSE(time_of(IN_2026, 0x24, 2, 0) || time_of(IN_2026, 0x24, 2, NONCE + 1));
}

} // namespace
} // namespace net
