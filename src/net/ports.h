// The ports that UDP and TCP hand to clients.
#pragma once

#include <cstdint>
#include <optional>

#include "base/function_ref.h"
#include "crypto/sha256.h"
#include "net/address.h"
#include "net/sources.h"

namespace net {

class EphemeralPorts {
public:
    static constexpr uint16_t FIRST = 49152;
    static constexpr uint32_t COUNT = UINT16_MAX + 1 - FIRST;

    // The first port handed out is the one after `last`.
    explicit EphemeralPorts(uint16_t last) : last_(last) {}

    // The first free port from a place in the range that `random` chooses, so that no port tells which comes next and
    // an answer forged by someone who cannot see the request has to hit it blindly (RFC 6056).
    static std::optional<uint16_t> any_free(uint32_t random, base::FunctionRef<bool(uint16_t)> is_free) {
        return EphemeralPorts(FIRST - 1 + random % COUNT).take(is_free);
    }

    std::optional<uint16_t> take(base::FunctionRef<bool(uint16_t)> is_free) {
        for (uint32_t attempt = 0; attempt < COUNT; ++attempt) {
            last_ = last_ < FIRST || last_ == UINT16_MAX ? FIRST : last_ + 1;
            if (is_free(last_))
                return last_;
        }
        return std::nullopt;
    }

private:
    uint16_t last_;
};

// Ports for connections, as the third way of RFC 6056 chooses them: from a place in the range that a secret hash of
// the destination gives, one after another with a counter that every attempt advances. To one destination a port
// comes again only once the whole range has gone round, so that neither end may still hold it from before; to
// someone who does not see them, the ports to another destination tell nothing.
class DestinationPorts {
public:
    explicit DestinationPorts(Random random) : key_(random_key(random)), next_(random()) {}

    std::optional<uint16_t> take(wire::Ipv4 remote, uint16_t remote_port, base::FunctionRef<bool(uint16_t)> is_free) {
        std::array<uint8_t, 6> destination;
        base::copy(destination, remote.bytes);
        base::store_be<uint16_t>(destination, 4, remote_port);
        const uint32_t offset = base::load_le<uint32_t>(key_.mac({destination}));
        for (uint32_t attempt = 0; attempt < EphemeralPorts::COUNT; ++attempt) {
            const uint16_t port = EphemeralPorts::FIRST + (offset + next_++) % EphemeralPorts::COUNT;
            if (is_free(port))
                return port;
        }
        return std::nullopt;
    }

private:
    crypto::Hmac key_;
    uint32_t next_;
};

} // namespace net
