// ChaCha20 and Poly1305 as one authenticated cipher (RFC 8439). It is quick without vector instructions, which the
// kernel does not use. The kernel and the host share this source.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"
#include "base/function_ref.h"

namespace crypto {

using AeadKey = std::array<uint8_t, 32>;
using AeadNonce = std::array<uint8_t, 12>;
using AeadTag = std::array<uint8_t, 16>;

// Calls job(0) .. job(count - 1) in any order, perhaps several at once, and returns when all have returned. The
// stream of a long text is made in pieces of 64 KiB that way; the kernel hands them to all its processors.
using Spread = base::FunctionRef<void(uint64_t count, base::FunctionRef<void(uint64_t)> job)>;
void one_after_another(uint64_t count, base::FunctionRef<void(uint64_t)> job);

// Encrypts `text` where it lies and gives the tag over it and `associated`, which stays as it is.
AeadTag aead_seal(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated, base::MutableBytes text,
                  Spread spread = one_after_another);

// Decrypts `text` where it lies, only when `tag` is right; otherwise it leaves it alone and gives false.
[[nodiscard]] bool aead_open(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated,
                             base::MutableBytes text, base::Bytes tag, Spread spread = one_after_another);

} // namespace crypto
