// Answers to SYNs that a listener keeps no state for, so that a flood of forged SYNs cannot fill its backlog. The
// initial sequence number of the answer carries what the connection needs from the SYN, under a keyed tag; the peer's
// acknowledgment hands it back, and only then does the connection take memory.
#pragma once

#include <optional>

#include "crypto/sha256.h"
#include "net/sources.h"
#include "net/wire.h"

namespace net::tcp {

class SynCookies {
public:
    // A cookie stays good for one to two periods.
    static constexpr uint64_t PERIOD_MS = 64'000;

    explicit SynCookies(Random random);

    // What the SYN said that the connection goes on with.
    struct Opening {
        uint32_t peer_iss;
        uint32_t iss;
        uint16_t mss;
        std::optional<uint8_t> wscale;
    };

    // The initial sequence number of the answer to this SYN.
    uint32_t make(uint64_t now, wire::Ipv4 remote, const wire::TcpHeader& syn) const;

    // What `make` put into the cookie that this acknowledgment returns, or nothing when it holds none of ours.
    std::optional<Opening> check(uint64_t now, wire::Ipv4 remote, const wire::TcpHeader& ack) const;

private:
    uint32_t tag(uint64_t period, wire::Ipv4 remote, const wire::TcpHeader& segment, uint32_t peer_iss,
                 uint32_t fields) const;

    crypto::Hmac key_;
};

} // namespace net::tcp
