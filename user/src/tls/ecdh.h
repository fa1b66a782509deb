// Diffie-Hellman key agreement on the curves that the handshake offers, in the same time and through the same memory
// whatever the secret.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kovra::tls::ecdh {

// A curve of the key exchange: its number in TLS (RFC 8422, 5.1.1), and the size of its numbers in bytes.
struct Group {
    uint16_t code;
    size_t size;

    bool operator==(const Group&) const = default;
};

constexpr Group SECP256R1{0x0017, 32};
constexpr Group SECP384R1{0x0018, 48};

// In the order of the client's preference.
constexpr std::array GROUPS{SECP256R1, SECP384R1};

// Makes random bytes, `group.size` of them, a usable secret: not zero, and below the order of the group.
void clamp_secret(base::MutableBytes secret);

// Uncompressed (SEC 1), from a clamped secret of the group's size.
std::vector<uint8_t> public_key(Group group, base::Bytes secret);

// The x of the shared point. Nothing unless the peer's bytes are an uncompressed point on the curve.
std::optional<std::vector<uint8_t>> shared_secret(Group group, base::Bytes secret, base::Bytes peer);

} // namespace kovra::tls::ecdh
