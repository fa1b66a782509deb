// The hashes that signatures are made over.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

namespace kovra::tls {

enum class Hash : uint8_t { Sha256, Sha384, Sha512 };

constexpr size_t digest_size(Hash hash) {
    return hash == Hash::Sha256 ? 32 : hash == Hash::Sha384 ? 48 : 64;
}

std::vector<uint8_t> digest(Hash hash, base::Bytes data);

} // namespace kovra::tls
