// Diffie-Hellman key agreement on P-256, in the same time and through the same memory whatever the secret.
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace kovra::tls::p256 {

// Big-endian.
using Secret = std::array<uint8_t, 32>;
using PublicPoint = std::array<uint8_t, 65>;

// Makes random bytes a usable secret: not zero, and below the order of the group.
void clamp_secret(Secret& secret);

PublicPoint public_key(const Secret& secret);

// The x of the shared point. Nothing unless the peer's bytes are an uncompressed point on the curve.
std::optional<Secret> shared_secret(const Secret& secret, base::Bytes peer);

} // namespace kovra::tls::p256
