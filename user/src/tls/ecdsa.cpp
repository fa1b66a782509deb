#include "user/src/tls/ecdsa.h"

#include "user/src/tls/curve.h"
#include "user/src/tls/der.h"

namespace kovra::tls::ecdsa {
namespace {

struct Signature {
    base::Bytes r, s;
};

// A positive INTEGER in its fewest bytes: a signature read any other way is one that two readers may take apart.
std::optional<base::Bytes> read_integer(base::Reader& in) {
    const base::Bytes number = TRY(der::expect(in, der::INTEGER)).content;
    if (!der::is_minimal_integer(number) || number.front() & 0x80)
        return std::nullopt;
    return number;
}

// SEQUENCE { r INTEGER, s INTEGER } in DER (SEC 1, C.5), and nothing after it or inside it beyond the two.
std::optional<Signature> read_signature(base::Bytes bytes) {
    base::Reader in = TRY(der::whole(bytes));
    const base::Bytes r = TRY(read_integer(in));
    const base::Bytes s = TRY(read_integer(in));
    if (!in.empty())
        return std::nullopt;
    return Signature{r, s};
}

template <size_t LIMBS>
bool verify_on(const Parameters<LIMBS>& curve, base::Bytes point, base::Bytes digest, const Signature& signature) {
    const Group group{curve};
    const Ring<LIMBS> scalars{curve.order};
    const auto key = group.decode(point);
    const auto r = scalars.decode(signature.r);
    const auto s = scalars.decode(signature.s);
    if (!key || !r || !s || r->is_zero() || s->is_zero())
        return false;

    const base::Bytes leftmost = digest.first(std::min(digest.size(), scalars.BYTES));
    const auto message = scalars.element(bigint::from_be<typename Ring<LIMBS>::Number>(leftmost));
    const auto inverse = s->invert();
    const auto sum = group.generator().mul_add((message * inverse).value(), *key, (*r * inverse).value()).affine();
    return sum && scalars.element(sum->x) == *r;
}

} // namespace

bool verify(Curve curve, base::Bytes point, base::Bytes digest, base::Bytes signature) {
    const auto numbers = read_signature(signature);
    if (!numbers)
        return false;
    return curve == Curve::P256 ? verify_on(P256, point, digest, *numbers) : verify_on(P384, point, digest, *numbers);
}

} // namespace kovra::tls::ecdsa
