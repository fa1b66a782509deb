// ChaCha20 and Poly1305 as one authenticated cipher (RFC 8439). It is quick without vector instructions, which the
// kernel does not use. The kernel and the host share this source.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace crypto {

using AeadKey = std::array<uint8_t, 32>;
using AeadNonce = std::array<uint8_t, 12>;
using AeadTag = std::array<uint8_t, 16>;

// Encrypts `text` where it lies and gives the tag over it and `associated`, which stays as it is.
AeadTag aead_seal(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated, base::MutableBytes text);

// Decrypts `text` where it lies, only when `tag` is right; otherwise it leaves it alone and gives false.
[[nodiscard]] bool aead_open(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated,
                             base::MutableBytes text, base::Bytes tag);

} // namespace crypto
