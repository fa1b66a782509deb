// A sealed file: magic, nonce, the encrypted contents and the tag. Files are sealed with ChaCha20-Poly1305, the label
// being the data that is authenticated with them; those of older backups, with a keystream of HMAC-SHA256 blocks and
// an HMAC over everything (encrypt-then-MAC), still open.
#include "kernel/rescue/seal.h"

#include <algorithm>
#include <functional>

#include "crypto/chacha20_poly1305.h"
#include "crypto/sha256.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view MAGIC = "KVSEAL02";
constexpr size_t HEAD_BYTES = SEAL_HEAD_BYTES;
constexpr size_t TAG_BYTES = SEAL_TAG_BYTES;
static_assert(HEAD_BYTES == MAGIC.size() + Nonce{}.size() && TAG_BYTES == crypto::AeadTag{}.size());

constexpr std::string_view OLDER_MAGIC = "KVSEAL01";
constexpr size_t OLDER_NONCE_BYTES = 16;
constexpr size_t OLDER_HEAD_BYTES = OLDER_MAGIC.size() + OLDER_NONCE_BYTES;
constexpr size_t OLDER_TAG_BYTES = crypto::Sha256::Digest{}.size();

crypto::AeadKey cipher_key(const SealKey& key) {
    return crypto::Hmac{key}.mac({base::as_bytes("seal 2")});
}

bool is_of_kind(base::Bytes sealed, std::string_view magic, size_t least) {
    return sealed.size() >= least && base::as_text(sealed.first(magic.size())) == magic;
}

struct OlderKeys {
    crypto::Hmac encrypt;
    crypto::Hmac authenticate;
};

OlderKeys older_keys_of(const SealKey& key) {
    const crypto::Hmac master{key};
    return {crypto::Hmac{master.mac({base::as_bytes("encrypt")})},
            crypto::Hmac{master.mac({base::as_bytes("authenticate")})}};
}

std::array<uint8_t, 8> big_endian(uint64_t number) {
    std::array<uint8_t, 8> bytes;
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = uint8_t(number >> (56 - 8 * index));
    return bytes;
}

void apply_older_keystream(const crypto::Hmac& encrypt, base::Bytes nonce, base::MutableBytes bytes) {
    for (uint64_t block = 0; block * OLDER_TAG_BYTES < bytes.size(); ++block) {
        const auto stream = encrypt.mac({nonce, big_endian(block)});
        const auto piece =
            bytes.subspan(block * OLDER_TAG_BYTES, std::min(OLDER_TAG_BYTES, bytes.size() - block * OLDER_TAG_BYTES));
        std::ranges::transform(piece, stream, piece.begin(), std::bit_xor{});
    }
}

// The label's length comes first, so that no label and contents can pass for another pair.
std::optional<base::MutableBytes> unseal_older(const SealKey& key, std::string_view label, base::MutableBytes sealed) {
    const OlderKeys keys = older_keys_of(key);
    const base::Bytes head = sealed.first(OLDER_HEAD_BYTES);
    const auto body = sealed.subspan(OLDER_HEAD_BYTES, sealed.size() - OLDER_HEAD_BYTES - OLDER_TAG_BYTES);
    const auto tag = keys.authenticate.mac({head, big_endian(label.size()), base::as_bytes(label), body});
    if (!crypto::constant_time_equal(tag, sealed.last(OLDER_TAG_BYTES)))
        return std::nullopt;

    apply_older_keystream(keys.encrypt, head.subspan(OLDER_MAGIC.size()), body);
    return body;
}

} // namespace

void seal_in_place(const SealKey& key, std::string_view label, const Nonce& nonce, base::MutableBytes whole,
                   crypto::Spread spread) {
    const auto head = whole.first(HEAD_BYTES);
    std::ranges::copy(MAGIC, head.begin());
    std::ranges::copy(nonce, head.begin() + MAGIC.size());

    const auto body = whole.subspan(HEAD_BYTES, whole.size() - HEAD_BYTES - TAG_BYTES);
    const auto tag = crypto::aead_seal(cipher_key(key), nonce, base::as_bytes(label), body, spread);
    std::ranges::copy(tag, whole.last(TAG_BYTES).begin());
}

std::optional<base::Buffer<>> seal(const SealKey& key, std::string_view label, const Nonce& nonce,
                                   base::Bytes contents) {
    auto sealed = base::Buffer<>::create(HEAD_BYTES + contents.size() + TAG_BYTES);
    if (!sealed)
        return std::nullopt;
    std::ranges::copy(contents, sealed->span().subspan(HEAD_BYTES).begin());
    seal_in_place(key, label, nonce, sealed->span());
    return sealed;
}

base::Bytes tag_of(base::Bytes sealed) {
    if (is_of_kind(sealed, MAGIC, HEAD_BYTES + TAG_BYTES))
        return sealed.last(TAG_BYTES);
    if (is_of_kind(sealed, OLDER_MAGIC, OLDER_HEAD_BYTES + OLDER_TAG_BYTES))
        return sealed.last(OLDER_TAG_BYTES);
    return {};
}

std::optional<base::MutableBytes> unseal_in_place(const SealKey& key, std::string_view label, base::MutableBytes sealed,
                                                  crypto::Spread spread) {
    if (is_of_kind(sealed, OLDER_MAGIC, OLDER_HEAD_BYTES + OLDER_TAG_BYTES))
        return unseal_older(key, label, sealed);
    if (!is_of_kind(sealed, MAGIC, HEAD_BYTES + TAG_BYTES))
        return std::nullopt;

    Nonce nonce;
    std::ranges::copy(sealed.subspan(MAGIC.size(), nonce.size()), nonce.begin());
    const auto body = sealed.subspan(HEAD_BYTES, sealed.size() - HEAD_BYTES - TAG_BYTES);
    if (!crypto::aead_open(cipher_key(key), nonce, base::as_bytes(label), body, sealed.last(TAG_BYTES), spread))
        return std::nullopt;
    return body;
}

std::optional<base::Buffer<>> unseal(const SealKey& key, std::string_view label, base::Bytes sealed) {
    auto copy = base::Buffer<>::copy_of(sealed);
    const auto contents = copy ? unseal_in_place(key, label, copy->span()) : std::nullopt;
    return contents ? base::Buffer<>::copy_of(*contents) : std::nullopt;
}

} // namespace kernel::rescue
