// AES-128 (FIPS 197) and its Galois/Counter Mode (NIST SP 800-38D) with 96-bit nonces. Where the processor has the AES
// and carry-less multiplication instructions they do the work; elsewhere portable code does it, which looks nothing up
// by a secret value and branches on none, so that neither the cache nor the clock tells a key or a text apart.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace kovra::tls::aes {

constexpr size_t BLOCK_SIZE = 16;

using Block = std::array<uint8_t, BLOCK_SIZE>;
using Key = std::array<uint8_t, 16>;
using Nonce = std::array<uint8_t, 12>;

// Which code runs the cipher. Both give the same results.
enum class Engine : uint8_t { Portable, Instructions };

// Instructions when the processor has AES-NI and PCLMULQDQ (and SSSE3, which every one of those has).
Engine best_engine();

// The forward cipher only: counter mode needs no other.
class Aes128 {
public:
    static constexpr size_t ROUNDS = 10;

    explicit Aes128(const Key& key, Engine engine = best_engine());

    void encrypt_block(Block& block) const;

    // The instructions take several blocks at once nearly as fast as one.
    static constexpr size_t PARALLEL = 8;

    void encrypt_blocks(std::span<Block, PARALLEL> blocks) const;

    const std::array<Block, ROUNDS + 1>& round_keys() const { return round_keys_; }
    Engine engine() const { return engine_; }

private:
    std::array<Block, ROUNDS + 1> round_keys_; // in the order of the bytes of a block
    Engine engine_;
};

class Gcm {
public:
    explicit Gcm(const Key& key, Engine engine = best_engine());

    // Encrypts, and equally decrypts, in place.
    void ctr(const Nonce& nonce, base::MutableBytes data) const;

    Block tag(const Nonce& nonce, base::Bytes aad, base::Bytes ciphertext) const;

    // Both at once, as ctr then tag and ctr after a matching tag would: encrypts into `ciphertext`, of the same size
    // (or the same bytes), and returns the tag; or checks the tag and decrypts in place. A text whose tag does not
    // match is left as zeros.
    Block seal(const Nonce& nonce, base::Bytes aad, base::Bytes plaintext, base::MutableBytes ciphertext) const;
    [[nodiscard]] bool open(const Nonce& nonce, base::Bytes aad, base::MutableBytes data, base::Bytes tag) const;

private:
    // An element of GF(2^128): a block read as a big-endian number, so that the top bit is the coefficient of x^0.
    using Element = unsigned __int128;

    Block key_stream(const Nonce& nonce, uint32_t counter) const;
    Block finish(const Nonce& nonce, Element sum, size_t aad_size, size_t text_size) const;
    Element times_hash_key(Element value) const;
    Element ghash(Element sum, base::Bytes data) const;

    Aes128 aes_;
    std::array<Element, 8> powers_{}; // the hash key and, for the instructions, its powers up to the eighth
};

} // namespace kovra::tls::aes
