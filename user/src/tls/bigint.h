// RSA signature checks. Every number here is big-endian and may begin with zeros.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "user/src/tls/hash.h"

namespace kovra::tls::bigint {

// As long as the modulus without its leading zeros. Nothing unless the modulus is odd and above the value.
std::optional<std::vector<uint8_t>> mod_pow(base::Bytes value, base::Bytes exponent, base::Bytes modulus);

// RSASSA-PKCS1-v1_5 (RFC 8017), for moduli of 64 to 2048 bytes and exponents of up to 8.
bool rsa_verify(base::Bytes modulus, base::Bytes exponent, Hash hash, base::Bytes digest, base::Bytes signature);

} // namespace kovra::tls::bigint
