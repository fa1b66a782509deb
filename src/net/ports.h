// The ports that UDP and TCP hand to clients.
#pragma once

#include <cstdint>
#include <optional>

#include "base/function_ref.h"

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

} // namespace net
