// The cipher keeps the standard's layout of its sixteen words; Poly1305 works in five limbs of 26 bits, so that every
// product fits in 64 bits. All the authenticated data is padded to whole blocks, so only whole blocks are ever summed.
#include "crypto/chacha20_poly1305.h"

#include <algorithm>
#include <bit>

#include "crypto/sha256.h"

namespace crypto {
namespace {

using Words = std::array<uint32_t, 16>;

constexpr size_t BLOCK = 64;
constexpr size_t PIECE = 1024 * BLOCK;
constexpr size_t POLY_BLOCK = 16;
constexpr uint32_t LIMB = 0x3FFFFFF;

void quarter_round(Words& x, size_t a, size_t b, size_t c, size_t d) {
    x[a] += x[b], x[d] = std::rotl(x[d] ^ x[a], 16);
    x[c] += x[d], x[b] = std::rotl(x[b] ^ x[c], 12);
    x[a] += x[b], x[d] = std::rotl(x[d] ^ x[a], 8);
    x[c] += x[d], x[b] = std::rotl(x[b] ^ x[c], 7);
}

Words initial_state(const AeadKey& key, const AeadNonce& nonce) {
    Words state{0x61707865, 0x3320646E, 0x79622D32, 0x6B206574};
    for (size_t word = 0; word < 8; ++word)
        state[4 + word] = base::load_le<uint32_t>(key, 4 * word);
    for (size_t word = 0; word < 3; ++word)
        state[13 + word] = base::load_le<uint32_t>(nonce, 4 * word);
    return state;
}

Words mixed_block(Words state, uint32_t counter) {
    state[12] = counter;
    Words mixed = state;
    for (int round = 0; round < 10; ++round) {
        quarter_round(mixed, 0, 4, 8, 12);
        quarter_round(mixed, 1, 5, 9, 13);
        quarter_round(mixed, 2, 6, 10, 14);
        quarter_round(mixed, 3, 7, 11, 15);
        quarter_round(mixed, 0, 5, 10, 15);
        quarter_round(mixed, 1, 6, 11, 12);
        quarter_round(mixed, 2, 7, 8, 13);
        quarter_round(mixed, 3, 4, 9, 14);
    }
    for (size_t word = 0; word < mixed.size(); ++word)
        mixed[word] += state[word];
    return mixed;
}

std::array<uint8_t, BLOCK> key_block(const Words& state, uint32_t counter) {
    const Words mixed = mixed_block(state, counter);
    std::array<uint8_t, BLOCK> stream;
    for (size_t word = 0; word < mixed.size(); ++word)
        base::store_le<uint32_t>(stream, 4 * word, mixed[word]);
    return stream;
}

// Blocks `first`, `first` + 1, ... of the stream. Whole blocks go a word at a time.
void apply_stream_from(const Words& state, uint32_t first, base::MutableBytes text) {
    size_t offset = 0;
    uint32_t counter = first;
    for (; offset + BLOCK <= text.size(); offset += BLOCK, ++counter) {
        const Words stream = mixed_block(state, counter);
        for (size_t word = 0; word < stream.size(); ++word) {
            const size_t at = offset + 4 * word;
            base::store_le<uint32_t>(text, at, base::load_le<uint32_t>(text, at) ^ stream[word]);
        }
    }
    if (offset < text.size()) {
        const auto stream = key_block(state, counter);
        for (size_t index = offset; index < text.size(); ++index)
            text[index] ^= stream[index - offset];
    }
}

// Blocks 1, 2, ... of the stream; block 0 keys the authenticator.
void apply_stream(const Words& state, base::MutableBytes text, Spread spread) {
    spread((text.size() + PIECE - 1) / PIECE, [&](uint64_t piece) {
        const size_t offset = piece * PIECE;
        apply_stream_from(state, uint32_t(1 + piece * (PIECE / BLOCK)),
                          text.subspan(offset, std::min(PIECE, text.size() - offset)));
    });
}

class Poly1305 {
public:
    explicit Poly1305(base::Bytes key) : pad_(key.subspan(16, 16)) {
        // The clamped r, split into limbs.
        r_[0] = base::load_le<uint32_t>(key, 0) & 0x3FFFFFF;
        r_[1] = (base::load_le<uint32_t>(key, 3) >> 2) & 0x3FFFF03;
        r_[2] = (base::load_le<uint32_t>(key, 6) >> 4) & 0x3FFC0FF;
        r_[3] = (base::load_le<uint32_t>(key, 9) >> 6) & 0x3F03FFF;
        r_[4] = (base::load_le<uint32_t>(key, 12) >> 8) & 0x00FFFFF;
    }

    // Whole blocks of 16, after zeros to fill the last.
    void padded(base::Bytes bytes) {
        size_t offset = 0;
        for (; offset + POLY_BLOCK <= bytes.size(); offset += POLY_BLOCK)
            add(bytes.subspan(offset, POLY_BLOCK));
        if (offset < bytes.size()) {
            std::array<uint8_t, POLY_BLOCK> block{};
            std::ranges::copy(bytes.subspan(offset), block.begin());
            add(block);
        }
    }

    AeadTag finish() {
        uint32_t h0 = h_[0], h1 = h_[1], h2 = h_[2], h3 = h_[3], h4 = h_[4];
        uint32_t carry = h1 >> 26;
        h1 &= LIMB, h2 += carry, carry = h2 >> 26;
        h2 &= LIMB, h3 += carry, carry = h3 >> 26;
        h3 &= LIMB, h4 += carry, carry = h4 >> 26;
        h4 &= LIMB, h0 += carry * 5, carry = h0 >> 26;
        h0 &= LIMB, h1 += carry;

        // h - p, taken when it does not go below zero.
        uint32_t g0 = h0 + 5;
        carry = g0 >> 26, g0 &= LIMB;
        uint32_t g1 = h1 + carry;
        carry = g1 >> 26, g1 &= LIMB;
        uint32_t g2 = h2 + carry;
        carry = g2 >> 26, g2 &= LIMB;
        uint32_t g3 = h3 + carry;
        carry = g3 >> 26, g3 &= LIMB;
        const uint32_t g4 = h4 + carry - (1u << 26);
        const uint32_t take_g = (g4 >> 31) - 1;
        h0 = (h0 & ~take_g) | (g0 & take_g);
        h1 = (h1 & ~take_g) | (g1 & take_g);
        h2 = (h2 & ~take_g) | (g2 & take_g);
        h3 = (h3 & ~take_g) | (g3 & take_g);
        h4 = (h4 & ~take_g) | (g4 & take_g);

        const uint32_t words[4]{h0 | h1 << 26, h1 >> 6 | h2 << 20, h2 >> 12 | h3 << 14, h3 >> 18 | h4 << 8};
        AeadTag tag;
        uint64_t sum = 0;
        for (size_t word = 0; word < 4; ++word) {
            sum = (sum >> 32) + words[word] + base::load_le<uint32_t>(pad_, 4 * word);
            base::store_le<uint32_t>(tag, 4 * word, uint32_t(sum));
        }
        return tag;
    }

private:
    void add(base::Bytes block) {
        uint64_t h0 = h_[0] + (base::load_le<uint32_t>(block, 0) & LIMB);
        uint64_t h1 = h_[1] + ((base::load_le<uint32_t>(block, 3) >> 2) & LIMB);
        uint64_t h2 = h_[2] + ((base::load_le<uint32_t>(block, 6) >> 4) & LIMB);
        uint64_t h3 = h_[3] + ((base::load_le<uint32_t>(block, 9) >> 6) & LIMB);
        uint64_t h4 = h_[4] + ((base::load_le<uint32_t>(block, 12) >> 8) | 1u << 24);
        const uint64_t r0 = r_[0], r1 = r_[1], r2 = r_[2], r3 = r_[3], r4 = r_[4];
        const uint64_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;

        const uint64_t d0 = h0 * r0 + h1 * s4 + h2 * s3 + h3 * s2 + h4 * s1;
        uint64_t d1 = h0 * r1 + h1 * r0 + h2 * s4 + h3 * s3 + h4 * s2;
        uint64_t d2 = h0 * r2 + h1 * r1 + h2 * r0 + h3 * s4 + h4 * s3;
        uint64_t d3 = h0 * r3 + h1 * r2 + h2 * r1 + h3 * r0 + h4 * s4;
        uint64_t d4 = h0 * r4 + h1 * r3 + h2 * r2 + h3 * r1 + h4 * r0;

        d1 += d0 >> 26, h0 = d0 & LIMB;
        d2 += d1 >> 26, h1 = d1 & LIMB;
        d3 += d2 >> 26, h2 = d2 & LIMB;
        d4 += d3 >> 26, h3 = d3 & LIMB;
        h0 += (d4 >> 26) * 5, h4 = d4 & LIMB;
        h1 += h0 >> 26, h0 &= LIMB;
        h_ = {uint32_t(h0), uint32_t(h1), uint32_t(h2), uint32_t(h3), uint32_t(h4)};
    }

    std::array<uint32_t, 5> r_{};
    std::array<uint32_t, 5> h_{};
    base::Bytes pad_;
};

AeadTag tag_of(const Words& state, base::Bytes associated, base::Bytes ciphertext) {
    const auto one_time_key = key_block(state, 0);
    Poly1305 mac{one_time_key};
    mac.padded(associated);
    mac.padded(ciphertext);
    std::array<uint8_t, 16> lengths;
    base::store_le<uint64_t>(lengths, 0, associated.size());
    base::store_le<uint64_t>(lengths, 8, ciphertext.size());
    mac.padded(lengths);
    return mac.finish();
}

} // namespace

void one_after_another(uint64_t count, base::FunctionRef<void(uint64_t)> job) {
    for (uint64_t index = 0; index < count; ++index)
        job(index);
}

AeadTag aead_seal(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated, base::MutableBytes text,
                  Spread spread) {
    const Words state = initial_state(key, nonce);
    apply_stream(state, text, spread);
    return tag_of(state, associated, text);
}

bool aead_open(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated, base::MutableBytes text,
               base::Bytes tag, Spread spread) {
    const Words state = initial_state(key, nonce);
    if (!constant_time_equal(tag_of(state, associated, text), tag))
        return false;
    apply_stream(state, text, spread);
    return true;
}

} // namespace crypto
