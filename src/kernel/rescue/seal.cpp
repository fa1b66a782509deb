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
constexpr size_t HEAD_BYTES = MAGIC.size() + Nonce{}.size();
constexpr size_t TAG_BYTES = crypto::AeadTag{}.size();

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
std::optional<base::Buffer<>> unseal_older(const SealKey& key, std::string_view label, base::Bytes sealed) {
    const OlderKeys keys = older_keys_of(key);
    const base::Bytes head = sealed.first(OLDER_HEAD_BYTES);
    const base::Bytes body = sealed.subspan(OLDER_HEAD_BYTES, sealed.size() - OLDER_HEAD_BYTES - OLDER_TAG_BYTES);
    const auto tag = keys.authenticate.mac({head, big_endian(label.size()), base::as_bytes(label), body});
    if (!crypto::constant_time_equal(tag, sealed.last(OLDER_TAG_BYTES)))
        return std::nullopt;

    auto contents = base::Buffer<>::copy_of(body);
    if (contents)
        apply_older_keystream(keys.encrypt, head.subspan(OLDER_MAGIC.size()), contents->span());
    return contents;
}

} // namespace

std::optional<base::Buffer<>> seal(const SealKey& key, std::string_view label, const Nonce& nonce,
                                   base::Bytes contents) {
    auto sealed = base::Buffer<>::create(HEAD_BYTES + contents.size() + TAG_BYTES);
    if (!sealed)
        return std::nullopt;

    const auto head = sealed->span().first(HEAD_BYTES);
    std::ranges::copy(MAGIC, head.begin());
    std::ranges::copy(nonce, head.begin() + MAGIC.size());

    const auto body = sealed->span().subspan(HEAD_BYTES, contents.size());
    std::ranges::copy(contents, body.begin());
    const auto tag = crypto::aead_seal(cipher_key(key), nonce, base::as_bytes(label), body);
    std::ranges::copy(tag, sealed->span().last(TAG_BYTES).begin());
    return sealed;
}

base::Bytes tag_of(base::Bytes sealed) {
    if (is_of_kind(sealed, MAGIC, HEAD_BYTES + TAG_BYTES))
        return sealed.last(TAG_BYTES);
    if (is_of_kind(sealed, OLDER_MAGIC, OLDER_HEAD_BYTES + OLDER_TAG_BYTES))
        return sealed.last(OLDER_TAG_BYTES);
    return {};
}

std::optional<base::Buffer<>> unseal(const SealKey& key, std::string_view label, base::Bytes sealed) {
    if (is_of_kind(sealed, OLDER_MAGIC, OLDER_HEAD_BYTES + OLDER_TAG_BYTES))
        return unseal_older(key, label, sealed);
    if (!is_of_kind(sealed, MAGIC, HEAD_BYTES + TAG_BYTES))
        return std::nullopt;

    Nonce nonce;
    std::ranges::copy(sealed.subspan(MAGIC.size(), nonce.size()), nonce.begin());
    auto contents = base::Buffer<>::copy_of(sealed.subspan(HEAD_BYTES, sealed.size() - HEAD_BYTES - TAG_BYTES));
    if (!contents ||
        !crypto::aead_open(cipher_key(key), nonce, base::as_bytes(label), contents->span(), sealed.last(TAG_BYTES)))
        return std::nullopt;
    return contents;
}

} // namespace kernel::rescue
