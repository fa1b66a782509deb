#include "user/src/tls/bigint.h"

#include "base/math.h"
#include "user/src/tls/montgomery.h"

namespace kovra::tls::bigint {
namespace {

using namespace std::string_view_literals;

constexpr size_t MIN_MODULUS_BYTES = 64;
constexpr size_t MIN_PADDING_BYTES = 8;

// A peer's key is used before anything vouches for it, so its size must not buy unbounded time.
constexpr size_t MAX_MODULUS_BYTES = 16384 / 8;
constexpr size_t MAX_EXPONENT_BYTES = 8;

// The DER that names each Hash, up to where the digest itself begins.
constexpr std::array DIGEST_INFO_PREFIXES{
    "\x30\x31\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20"sv,
    "\x30\x41\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x02\x05\x00\x04\x30"sv,
    "\x30\x51\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x03\x05\x00\x04\x40"sv,
};

// The one block of this size that stands for the digest. Comparing with it leaves a forger no lenient parser to use.
std::optional<std::vector<uint8_t>> encode(Hash hash, base::Bytes digest, size_t size) {
    const std::string_view prefix = DIGEST_INFO_PREFIXES[std::to_underlying(hash)];
    const size_t used = 3 + prefix.size() + digest.size();
    if (digest.size() != digest_size(hash) || size < used + MIN_PADDING_BYTES)
        return std::nullopt;

    const std::vector<uint8_t> padding(size - used, 0xFF);
    return base::Writer{}.u8(0).u8(1).put(padding).u8(0).put(prefix).put(digest).finish();
}

} // namespace

std::optional<std::vector<uint8_t>> mod_pow(base::Bytes value, base::Bytes exponent, base::Bytes modulus) {
    modulus = without_leading_zeros(modulus);
    value = without_leading_zeros(value);
    if (modulus.empty() || modulus.back() % 2 == 0 || value.size() > modulus.size())
        return std::nullopt;

    const std::vector<uint64_t> zero(base::div_ceil(modulus.size(), LIMB_BYTES));
    const Montgomery ring{from_be(modulus, zero)};
    const auto limbs = from_be(value, zero);
    if (ge(limbs, ring.modulus()))
        return std::nullopt;

    std::vector<uint8_t> power(modulus.size());
    to_be(ring.from_mont(ring.pow(ring.to_mont(limbs), exponent)), power);
    return power;
}

bool rsa_verify(base::Bytes modulus, base::Bytes exponent, Hash hash, base::Bytes digest, base::Bytes signature) {
    const size_t size = without_leading_zeros(modulus).size();
    if (size < MIN_MODULUS_BYTES || size > MAX_MODULUS_BYTES || signature.size() != size)
        return false;
    if (without_leading_zeros(exponent).size() > MAX_EXPONENT_BYTES)
        return false;

    const auto expected = encode(hash, digest, size);
    return expected && mod_pow(signature, exponent, modulus) == expected;
}

} // namespace kovra::tls::bigint
