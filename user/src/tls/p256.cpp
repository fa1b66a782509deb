#include "user/src/tls/p256.h"

#include "base/bytes.h"
#include "base/try.h"
#include "user/src/tls/ecdh.h"

namespace kovra::tls::p256 {

void clamp_secret(Secret& secret) {
    ecdh::clamp_secret(secret);
}

PublicPoint public_key(const Secret& secret) {
    PublicPoint point;
    base::copy(point, ecdh::public_key(ecdh::SECP256R1, secret));
    return point;
}

std::optional<Secret> shared_secret(const Secret& secret, base::Bytes peer) {
    const auto shared = TRY(ecdh::shared_secret(ecdh::SECP256R1, secret, peer));
    Secret bytes;
    base::copy(bytes, shared);
    return bytes;
}

} // namespace kovra::tls::p256
