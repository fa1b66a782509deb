// A file's contents sealed for a medium that keeps no owners: only a holder of the key can read them, and nobody
// without it can change, cut or swap them unnoticed. The label says where the file belongs, so that a sealed file
// opens only in its own place. This also runs on the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/buffer.h"
#include "base/bytes.h"
#include "crypto/chacha20_poly1305.h"

namespace kernel::rescue {

using SealKey = std::array<uint8_t, 32>;
using Nonce = std::array<uint8_t, 12>;

// What a sealed file has before and after its contents.
constexpr size_t SEAL_HEAD_BYTES = 8 + Nonce{}.size();
constexpr size_t SEAL_TAG_BYTES = 16;

// ChaCha20-Poly1305 under a key drawn from `key`, with the label as the authenticated data. `whole` holds the contents
// after SEAL_HEAD_BYTES and room for the tag after them; it becomes the sealed file where it lies, so that a large file
// is never copied. `spread` may share out the work.
void seal_in_place(const SealKey& key, std::string_view label, const Nonce& nonce, base::MutableBytes whole,
                   crypto::Spread spread = crypto::one_after_another);

// The same into a new buffer. Nothing when memory runs out.
std::optional<base::Buffer<>> seal(const SealKey& key, std::string_view label, const Nonce& nonce,
                                   base::Bytes contents);

// The part of a sealed file that vouches for all of it; empty when it is too short to be one.
base::Bytes tag_of(base::Bytes sealed);

// Nothing unless `sealed` is what `seal` made with this key and this label, or what it made for older backups.
std::optional<base::Buffer<>> unseal(const SealKey& key, std::string_view label, base::Bytes sealed);

// The same where it lies: the contents, a part of `sealed`, or nothing, and then `sealed` may have changed.
std::optional<base::MutableBytes> unseal_in_place(const SealKey& key, std::string_view label, base::MutableBytes sealed,
                                                  crypto::Spread spread = crypto::one_after_another);

} // namespace kernel::rescue
