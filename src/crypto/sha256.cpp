// The compression function keeps the standard's one-letter names for its working variables.
#include "crypto/sha256.h"

#include <algorithm>
#include <bit>

namespace crypto {
namespace {

// The first 32 bits of the fractions of the cube roots of the first 64 primes.
constexpr std::array<uint32_t, 64> ROUND_CONSTANTS{
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

constexpr size_t LENGTH_SIZE = 8;

void xor_into(base::MutableBytes target, base::Bytes source) {
    for (size_t index = 0; index < source.size(); ++index)
        target[index] ^= source[index];
}

Sha256 absorb_padded_key(base::Bytes key, uint8_t pad) {
    std::array<uint8_t, Sha256::BLOCK_SIZE> block;
    block.fill(pad);
    if (key.size() > block.size())
        xor_into(block, sha256(key));
    else
        xor_into(block, key);

    Sha256 state;
    state.update(block);
    return state;
}

} // namespace

void Sha256::update(base::Bytes bytes) {
    while (!bytes.empty()) {
        const size_t buffered = length_ % BLOCK_SIZE;
        const base::Bytes piece = bytes.first(std::min(bytes.size(), BLOCK_SIZE - buffered));
        bytes = bytes.subspan(piece.size());
        length_ += piece.size();

        if (piece.size() == BLOCK_SIZE) {
            compress(piece);
            continue;
        }

        base::copy(std::span{buffer_}.subspan(buffered), piece);
        if (length_ % BLOCK_SIZE == 0)
            compress(buffer_);
    }
}

Sha256::Digest Sha256::finish() const {
    // A one bit, then zeros until the length in bits just fills a block.
    std::array<uint8_t, BLOCK_SIZE + LENGTH_SIZE> padding{0x80};
    const size_t marker_and_zeros = BLOCK_SIZE - (length_ + LENGTH_SIZE) % BLOCK_SIZE;
    base::store_be<uint64_t>(padding, marker_and_zeros, length_ * 8);

    Sha256 padded = *this;
    padded.update(std::span{padding}.first(marker_and_zeros + LENGTH_SIZE));

    Digest digest;
    for (size_t word = 0; word < chain_.size(); ++word)
        base::store_be<uint32_t>(digest, 4 * word, padded.chain_[word]);
    return digest;
}

void Sha256::compress(base::Bytes block) {
    using std::rotr;

    std::array<uint32_t, 16> schedule; // the last sixteen words are all that is ever needed
    auto [a, b, c, d, e, f, g, h] = chain_;

#pragma unroll
    for (size_t round = 0; round < ROUND_CONSTANTS.size(); ++round) {
        uint32_t& word = schedule[round % 16];
        if (round < 16) {
            word = base::load_be<uint32_t>(block, 4 * round);
        } else {
            const uint32_t early = schedule[(round - 15) % 16];
            const uint32_t late = schedule[(round - 2) % 16];
            word += (rotr(early, 7) ^ rotr(early, 18) ^ early >> 3) + schedule[(round - 7) % 16] +
                    (rotr(late, 17) ^ rotr(late, 19) ^ late >> 10);
        }

        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t first = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + choice + ROUND_CONSTANTS[round] + word;
        const uint32_t second = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + majority;

        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }

    const std::array mixed{a, b, c, d, e, f, g, h};
    for (size_t word = 0; word < chain_.size(); ++word)
        chain_[word] += mixed[word];
}

Sha256::Digest sha256(base::Bytes bytes) {
    Sha256 state;
    state.update(bytes);
    return state.finish();
}

Hmac::Hmac(base::Bytes key) : inner_(absorb_padded_key(key, 0x36)), outer_(absorb_padded_key(key, 0x5C)) {}

Sha256::Digest Hmac::mac(std::initializer_list<base::Bytes> parts) const {
    Sha256 inner = inner_;
    for (const base::Bytes part : parts)
        inner.update(part);

    Sha256 outer = outer_;
    outer.update(inner.finish());
    return outer.finish();
}

// Every round after the first hashes one digest under each of the two keyed states, so it is one compression of one
// padded block each; they are made here directly, as the rounds are nearly all of the time that a hash takes.
void pbkdf2_sha256(base::Bytes password, base::Bytes salt, uint32_t iterations, base::MutableBytes key) {
    constexpr size_t DIGEST = Sha256::Digest{}.size();
    const Hmac hmac{password};

    // A digest after a block of key, padded: the marker, zeros, and the length in bits of both.
    std::array<uint8_t, Sha256::BLOCK_SIZE> block{};
    block[DIGEST] = 0x80;
    base::store_be<uint64_t>(block, Sha256::BLOCK_SIZE - LENGTH_SIZE, (Sha256::BLOCK_SIZE + DIGEST) * 8);
    const auto hash_block = [&](const Sha256& keyed) {
        Sha256 state = keyed;
        state.compress(block);
        for (size_t word = 0; word < state.chain_.size(); ++word)
            base::store_be<uint32_t>(block, 4 * word, state.chain_[word]);
    };

    for (uint32_t block_number = 1; !key.empty(); ++block_number) {
        std::array<uint8_t, 4> number;
        base::store_be<uint32_t>(number, 0, block_number);

        Sha256::Digest link = hmac.mac({salt, number});
        Sha256::Digest sum = link;
        base::copy(block, link);
        for (uint32_t iteration = 1; iteration < iterations; ++iteration) {
            hash_block(hmac.inner_);
            hash_block(hmac.outer_);
            xor_into(sum, std::span{block}.first(DIGEST));
        }

        const size_t used = std::min(key.size(), sum.size());
        base::copy(key, std::span{sum}.first(used));
        key = key.subspan(used);
    }
}

bool constant_time_equal(base::Bytes left, base::Bytes right) {
    if (left.size() != right.size())
        return false;

    volatile uint8_t difference = 0; // so that the compiler cannot stop at the first one
    for (size_t index = 0; index < left.size(); ++index)
        difference = difference | (left[index] ^ right[index]);
    return difference == 0;
}

} // namespace crypto
