#include "user/src/tls/p256.h"

#include "user/src/tls/curve.h"

namespace kovra::tls::p256 {
namespace {

using Point = ecdsa::Point<4>;

constexpr size_t COORDINATE_SIZE = 32;

std::optional<Point::Affine> times(const Secret& secret, const Point& point) {
    return point.times_secret(bigint::from_be<Point::Number>(secret)).affine();
}

} // namespace

void clamp_secret(Secret& secret) {
    secret.front() &= 0x7F;
    if (secret == Secret{})
        secret.back() = 1;
}

PublicPoint public_key(const Secret& secret) {
    const ecdsa::Group group{ecdsa::P256};
    const auto point = times(secret, group.generator());
    base::ensure(point.has_value(), "the secret was not clamped");

    PublicPoint encoded{ecdsa::UNCOMPRESSED};
    bigint::to_be(point->x, std::span(encoded).subspan(1, COORDINATE_SIZE));
    bigint::to_be(point->y, std::span(encoded).last(COORDINATE_SIZE));
    return encoded;
}

std::optional<Secret> shared_secret(const Secret& secret, base::Bytes peer) {
    const ecdsa::Group group{ecdsa::P256};
    const Point::Affine point = TRY(times(secret, TRY(group.decode(peer))));

    Secret shared;
    bigint::to_be(point.x, shared);
    return shared;
}

} // namespace kovra::tls::p256
