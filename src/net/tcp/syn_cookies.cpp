#include "net/tcp/syn_cookies.h"

#include <algorithm>

namespace net::tcp {
namespace {

// From the top: the period (2 bits), the MSS (3 bits, an index into MSS_STEPS), the peer's window scale plus one, or
// 0 for none (4 bits), and the tag.
constexpr unsigned FIELD_SHIFT = 23;
constexpr uint32_t TAG_MASK = (1u << FIELD_SHIFT) - 1;
constexpr uint32_t PERIOD_BITS = 3;
constexpr uint32_t NO_WSCALE = 0;
constexpr uint8_t MAX_WSCALE = 14;

// The sizes that links commonly have; the MSS used is the largest that does not exceed the peer's.
constexpr std::array<uint16_t, 8> MSS_STEPS{64, 536, 1200, 1300, 1360, 1400, 1440, 1460};

uint32_t fields_of(uint64_t period, const wire::TcpHeader& syn) {
    const uint16_t mss = syn.mss.value_or(536);
    const auto step = std::ranges::upper_bound(MSS_STEPS, mss) - MSS_STEPS.begin();
    const uint32_t mss_index = std::max<ptrdiff_t>(step - 1, 0);
    const uint32_t wscale = syn.wscale ? std::min(*syn.wscale, MAX_WSCALE) + 1u : NO_WSCALE;
    return (period & PERIOD_BITS) << 7 | mss_index << 4 | wscale;
}

} // namespace

SynCookies::SynCookies(Random random) : key_(random_key(random)) {}

uint32_t SynCookies::make(uint64_t now, wire::Ipv4 remote, const wire::TcpHeader& syn) const {
    const uint64_t period = now / PERIOD_MS;
    const uint32_t fields = fields_of(period, syn);
    return fields << FIELD_SHIFT | tag(period, remote, syn, syn.seq, fields);
}

std::optional<SynCookies::Opening> SynCookies::check(uint64_t now, wire::Ipv4 remote,
                                                     const wire::TcpHeader& ack) const {
    const uint32_t cookie = ack.ack - 1;
    const uint32_t peer_iss = ack.seq - 1;
    const uint32_t fields = cookie >> FIELD_SHIFT;

    // The cookie names its period by the low bits, so this one or the one before.
    const uint64_t current = now / PERIOD_MS;
    const uint64_t age = (current - (fields >> 7)) & PERIOD_BITS;
    if (age > 1 || age > current || tag(current - age, remote, ack, peer_iss, fields) != (cookie & TAG_MASK))
        return std::nullopt;

    const uint32_t wscale = fields & 0xF;
    return Opening{.peer_iss = peer_iss,
                   .iss = cookie,
                   .mss = MSS_STEPS[(fields >> 4) & 7],
                   .wscale = wscale == NO_WSCALE ? std::nullopt : std::optional<uint8_t>(wscale - 1)};
}

// Binds the cookie to the connection's addresses and ports and to the peer's initial sequence number.
uint32_t SynCookies::tag(uint64_t period, wire::Ipv4 remote, const wire::TcpHeader& segment, uint32_t peer_iss,
                         uint32_t fields) const {
    std::array<uint8_t, 24> message{};
    base::store_le<uint64_t>(message, 0, period);
    base::copy(std::span(message).subspan(8), remote.bytes);
    base::store_le<uint16_t>(message, 12, segment.source_port);
    base::store_le<uint16_t>(message, 14, segment.destination_port);
    base::store_le<uint32_t>(message, 16, peer_iss);
    base::store_le<uint32_t>(message, 20, fields);
    return base::load_le<uint32_t>(key_.mac({message})) & TAG_MASK;
}

} // namespace net::tcp
