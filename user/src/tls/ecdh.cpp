#include "user/src/tls/ecdh.h"

#include "base/panic.h"
#include "user/src/tls/curve.h"

namespace kovra::tls::ecdh {
namespace {

template <size_t LIMBS>
std::optional<typename ecdsa::Point<LIMBS>::Affine> times(base::Bytes secret, const ecdsa::Point<LIMBS>& point) {
    return point.times_secret(bigint::from_be<typename ecdsa::Point<LIMBS>::Number>(secret)).affine();
}

template <size_t LIMBS>
std::vector<uint8_t> public_key_on(const ecdsa::Parameters<LIMBS>& curve, base::Bytes secret) {
    const ecdsa::Group group{curve};
    const auto point = times(secret, group.generator());
    base::ensure(point.has_value(), "the secret was not clamped");

    constexpr size_t SIZE = ecdsa::Ring<LIMBS>::BYTES;
    std::vector<uint8_t> encoded(1 + 2 * SIZE, ecdsa::UNCOMPRESSED);
    bigint::to_be(point->x, std::span(encoded).subspan(1, SIZE));
    bigint::to_be(point->y, std::span(encoded).last(SIZE));
    return encoded;
}

template <size_t LIMBS>
std::optional<std::vector<uint8_t>> shared_secret_on(const ecdsa::Parameters<LIMBS>& curve, base::Bytes secret,
                                                     base::Bytes peer) {
    const ecdsa::Group group{curve};
    const auto point = TRY(times(secret, TRY(group.decode(peer))));

    std::vector<uint8_t> shared(ecdsa::Ring<LIMBS>::BYTES);
    bigint::to_be(point.x, shared);
    return shared;
}

} // namespace

// Below 2^(8 size - 1), a secret is below the order of either group.
void clamp_secret(base::MutableBytes secret) {
    secret.front() &= 0x7F;
    if (std::ranges::all_of(secret, [](uint8_t byte) { return byte == 0; }))
        secret.back() = 1;
}

std::vector<uint8_t> public_key(Group group, base::Bytes secret) {
    base::ensure(secret.size() == group.size, "a secret of another group");
    return group == SECP384R1 ? public_key_on(ecdsa::P384, secret) : public_key_on(ecdsa::P256, secret);
}

std::optional<std::vector<uint8_t>> shared_secret(Group group, base::Bytes secret, base::Bytes peer) {
    base::ensure(secret.size() == group.size, "a secret of another group");
    return group == SECP384R1 ? shared_secret_on(ecdsa::P384, secret, peer)
                              : shared_secret_on(ecdsa::P256, secret, peer);
}

} // namespace kovra::tls::ecdh
