// A sealed file: magic, nonce, the contents XORed with the keystream, and the tag.
#include "kernel/rescue/seal.h"

#include <algorithm>
#include <functional>

#include "crypto/sha256.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view MAGIC = "KVSEAL01";
constexpr size_t TAG_BYTES = crypto::Sha256::Digest{}.size();
constexpr size_t HEAD_BYTES = MAGIC.size() + Nonce{}.size();

struct Keys {
    crypto::Hmac encrypt;
    crypto::Hmac authenticate;
};

Keys keys_of(const SealKey& key) {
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

void apply_keystream(const crypto::Hmac& encrypt, base::Bytes nonce, base::MutableBytes bytes) {
    for (uint64_t block = 0; block * TAG_BYTES < bytes.size(); ++block) {
        const auto stream = encrypt.mac({nonce, big_endian(block)});
        const auto piece = bytes.subspan(block * TAG_BYTES, std::min(TAG_BYTES, bytes.size() - block * TAG_BYTES));
        std::ranges::transform(piece, stream, piece.begin(), std::bit_xor{});
    }
}

// The label's length comes first, so that no label and contents can pass for another pair.
crypto::Sha256::Digest tag_of(const crypto::Hmac& authenticate, std::string_view label, base::Bytes head,
                              base::Bytes ciphertext) {
    return authenticate.mac({head, big_endian(label.size()), base::as_bytes(label), ciphertext});
}

} // namespace

std::optional<base::Buffer<>> seal(const SealKey& key, std::string_view label, const Nonce& nonce,
                                   base::Bytes contents) {
    const Keys keys = keys_of(key);
    auto sealed = base::Buffer<>::create(HEAD_BYTES + contents.size() + TAG_BYTES);
    if (!sealed)
        return std::nullopt;

    const auto head = sealed->span().first(HEAD_BYTES);
    std::ranges::copy(MAGIC, head.begin());
    std::ranges::copy(nonce, head.begin() + MAGIC.size());

    const auto body = sealed->span().subspan(HEAD_BYTES, contents.size());
    std::ranges::copy(contents, body.begin());
    apply_keystream(keys.encrypt, nonce, body);
    std::ranges::copy(tag_of(keys.authenticate, label, head, body), sealed->span().last(TAG_BYTES).begin());
    return sealed;
}

base::Bytes tag_of(base::Bytes sealed) {
    return sealed.size() < HEAD_BYTES + TAG_BYTES ? base::Bytes{} : sealed.last(TAG_BYTES);
}

std::optional<base::Buffer<>> unseal(const SealKey& key, std::string_view label, base::Bytes sealed) {
    if (sealed.size() < HEAD_BYTES + TAG_BYTES || base::as_text(sealed.first(MAGIC.size())) != MAGIC)
        return std::nullopt;

    const Keys keys = keys_of(key);
    const base::Bytes head = sealed.first(HEAD_BYTES);
    const base::Bytes body = sealed.subspan(HEAD_BYTES, sealed.size() - HEAD_BYTES - TAG_BYTES);
    if (!crypto::constant_time_equal(tag_of(keys.authenticate, label, head, body), sealed.last(TAG_BYTES)))
        return std::nullopt;

    auto contents = base::Buffer<>::copy_of(body);
    if (contents)
        apply_keystream(keys.encrypt, head.subspan(MAGIC.size()), contents->span());
    return contents;
}

} // namespace kernel::rescue
