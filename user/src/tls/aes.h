// AES-128 (FIPS 197) and its Galois/Counter Mode (NIST SP 800-38D) with 96-bit nonces. Both look tables up by secret
// values, so they are not hardened against a program on the same machine that times the cache.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace kovra::tls::aes {

constexpr size_t BLOCK_SIZE = 16;

using Block = std::array<uint8_t, BLOCK_SIZE>;
using Key = std::array<uint8_t, 16>;
using Nonce = std::array<uint8_t, 12>;

// The forward cipher only: counter mode needs no other.
class Aes128 {
public:
    explicit Aes128(const Key& key);

    void encrypt_block(Block& block) const;

private:
    static constexpr size_t ROUNDS = 10;

    // Four columns, each with its top row in the lowest byte.
    using State = std::array<uint32_t, 4>;

    std::array<State, ROUNDS + 1> round_keys_;
};

class Gcm {
public:
    explicit Gcm(const Key& key);

    // Encrypts, and equally decrypts, in place.
    void ctr(const Nonce& nonce, base::MutableBytes data) const;

    Block tag(const Nonce& nonce, base::Bytes aad, base::Bytes ciphertext) const;

private:
    // An element of GF(2^128): a block read as a big-endian number, so that the top bit is the coefficient of x^0.
    using Element = unsigned __int128;

    Block key_stream(const Nonce& nonce, uint32_t counter) const;
    Element times_hash_key(Element value) const;
    Element ghash(Element sum, base::Bytes data) const;

    Aes128 aes_;
    std::array<Element, 256> table_{}; // the hash key times each value that the first byte of a block can have
};

} // namespace kovra::tls::aes
