// ECDSA signature checks (FIPS 186-4).
#pragma once

#include "base/bytes.h"

namespace kovra::tls::ecdsa {

enum class Curve : uint8_t { P256, P384 };

// `point` is the public key, uncompressed. `signature` is a DER sequence of two integers, which need not be minimal.
bool verify(Curve curve, base::Bytes point, base::Bytes digest, base::Bytes signature);

} // namespace kovra::tls::ecdsa
