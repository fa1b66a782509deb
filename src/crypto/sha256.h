// SHA-256 (FIPS 180-4), and HMAC (RFC 2104) and PBKDF2 (RFC 8018) over it. The kernel and programs share this source.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/bytes.h"

namespace crypto {

class Sha256 {
public:
    static constexpr size_t BLOCK_SIZE = 64;
    using Digest = std::array<uint8_t, 32>;

    void update(base::Bytes bytes);

    // The digest of everything so far. The state is left as it was, so more may follow.
    Digest finish() const;

private:
    friend void pbkdf2_sha256(base::Bytes, base::Bytes, uint32_t, base::MutableBytes);

    void compress(base::Bytes block);

    std::array<uint32_t, 8> chain_{0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                   0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
    std::array<uint8_t, BLOCK_SIZE> buffer_{};
    uint64_t length_ = 0;
};

Sha256::Digest sha256(base::Bytes bytes);

// A key, set up once for any number of messages.
class Hmac {
public:
    explicit Hmac(base::Bytes key);

    // The tag of the parts, one after the other.
    Sha256::Digest mac(std::initializer_list<base::Bytes> parts) const;

private:
    friend void pbkdf2_sha256(base::Bytes, base::Bytes, uint32_t, base::MutableBytes);

    Sha256 inner_;
    Sha256 outer_;
};

// Fills all of `key`.
void pbkdf2_sha256(base::Bytes password, base::Bytes salt, uint32_t iterations, base::MutableBytes key);

// Takes the same time wherever two secrets of one length differ.
bool constant_time_equal(base::Bytes left, base::Bytes right);

} // namespace crypto
