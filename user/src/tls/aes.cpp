#include "user/src/tls/aes.h"

#include <bit>
#include <cpuid.h>
#include <immintrin.h>

#include "crypto/sha256.h"
#include "user/src/tls/masks.h"

namespace kovra::tls::aes {
namespace {

using Wide = unsigned __int128;

constexpr uint32_t TAG_COUNTER = 1;
constexpr uint32_t FIRST_DATA_COUNTER = 2;

// Multiplies by x in the cipher's field, GF(2^8).
constexpr uint8_t doubled(uint8_t value) {
    return value << 1 ^ (value & 0x80 ? 0x1B : 0);
}

// The inverse in the field, followed by an affine map. The powers of 3 run through every element but 0.
constexpr auto SBOX = [] {
    constexpr size_t ORDER = 255;
    constexpr uint8_t AFFINE_CONSTANT = 0x63;

    std::array<uint8_t, ORDER + 1> powers{1};
    for (size_t exponent = 1; exponent <= ORDER; ++exponent)
        powers[exponent] = powers[exponent - 1] ^ doubled(powers[exponent - 1]);

    std::array<uint8_t, 256> box{AFFINE_CONSTANT};
    for (size_t exponent = 0; exponent < ORDER; ++exponent) {
        uint8_t mapped = AFFINE_CONSTANT;
        for (int turn = 0; turn <= 4; ++turn)
            mapped ^= std::rotl(powers[ORDER - exponent], turn);
        box[powers[exponent]] = mapped;
    }
    return box;
}();

// Each entry of the box, spread over a whole vector.
alignas(BLOCK_SIZE) constexpr auto SPREAD_SBOX = [] {
    std::array<Block, 256> rows;
    for (size_t index = 0; index < rows.size(); ++index)
        rows[index].fill(SBOX[index]);
    return rows;
}();

// The byte that ShiftRows brings to each place. A block holds four columns of four rows each.
constexpr auto SHIFT_ROWS = [] {
    std::array<uint8_t, BLOCK_SIZE> from;
    for (size_t column = 0; column < 4; ++column) {
        for (size_t row = 0; row < 4; ++row)
            from[4 * column + row] = 4 * ((column + row) % 4) + row;
    }
    return from;
}();

using Vector = __m128i;

Vector load(const Block& block) {
    return _mm_loadu_si128(reinterpret_cast<const Vector*>(block.data()));
}

void store(Block& block, Vector vector) {
    _mm_storeu_si128(reinterpret_cast<Vector*>(block.data()), vector);
}

// SubBytes reads every entry of the box for every byte, so that the entry a byte needs leaves no trace in the cache.
// Several blocks share each pass over the box.
template <size_t COUNT>
std::array<Vector, COUNT> sub_bytes(const std::array<Vector, COUNT>& states) {
    std::array<Vector, COUNT> results;
    results.fill(_mm_setzero_si128());
    Vector value = _mm_setzero_si128();
    for (const Block& entry : SPREAD_SBOX) {
        const Vector spread = load(entry);
        for (size_t index = 0; index < COUNT; ++index)
            results[index] = _mm_or_si128(results[index], _mm_and_si128(_mm_cmpeq_epi8(states[index], value), spread));
        value = _mm_add_epi8(value, _mm_set1_epi8(1));
    }
    return results;
}

Vector sub_bytes(Vector state) {
    return sub_bytes(std::array{state})[0];
}

Vector shift_rows(Vector state) {
    Block in, out;
    store(in, state);
    for (size_t index = 0; index < out.size(); ++index)
        out[index] = in[SHIFT_ROWS[index]];
    return load(out);
}

// Each byte times x, in every place at once.
Vector doubled(Vector state) {
    const Vector top_set = _mm_cmpgt_epi8(_mm_setzero_si128(), state);
    return _mm_xor_si128(_mm_add_epi8(state, state), _mm_and_si128(top_set, _mm_set1_epi8(0x1B)));
}

// Each column's bytes, taken from BITS / 8 rows further down.
template <int BITS>
Vector rows_on(Vector state) {
    return _mm_or_si128(_mm_srli_epi32(state, BITS), _mm_slli_epi32(state, 32 - BITS));
}

// Every byte becomes 2a ^ 3b ^ c ^ d of itself and the three below it in its column.
Vector mix_columns(Vector state) {
    const Vector next = rows_on<8>(state);
    return _mm_xor_si128(_mm_xor_si128(doubled(_mm_xor_si128(state, next)), next),
                         _mm_xor_si128(rows_on<16>(state), rows_on<24>(state)));
}

template <size_t COUNT>
void encrypt_portably(const std::array<Block, Aes128::ROUNDS + 1>& keys, std::span<Block, COUNT> blocks) {
    std::array<Vector, COUNT> states;
    for (size_t index = 0; index < COUNT; ++index)
        states[index] = _mm_xor_si128(load(blocks[index]), load(keys[0]));
    for (size_t round = 1; round <= Aes128::ROUNDS; ++round) {
        states = sub_bytes(states);
        for (Vector& state : states) {
            state = shift_rows(state);
            if (round < Aes128::ROUNDS)
                state = mix_columns(state);
            state = _mm_xor_si128(state, load(keys[round]));
        }
    }
    for (size_t index = 0; index < COUNT; ++index)
        store(blocks[index], states[index]);
}

template <size_t COUNT>
[[gnu::target("aes")]] void encrypt_with_instructions(const std::array<Block, Aes128::ROUNDS + 1>& keys,
                                                      std::span<Block, COUNT> blocks) {
    std::array<Vector, COUNT> states;
    for (size_t index = 0; index < COUNT; ++index)
        states[index] = _mm_xor_si128(load(blocks[index]), load(keys[0]));
    for (size_t round = 1; round < Aes128::ROUNDS; ++round) {
        const Vector key = load(keys[round]);
        for (Vector& state : states)
            state = _mm_aesenc_si128(state, key);
    }
    for (size_t index = 0; index < COUNT; ++index)
        store(blocks[index], _mm_aesenclast_si128(states[index], load(keys[Aes128::ROUNDS])));
}

// All ones for a set bit.
Wide wide_mask(bool bit) {
    const uint64_t mask = mask_of(bit);
    return Wide{mask} << 64 | mask;
}

// Multiplies by x in the tag's field, GF(2^128), without a branch on the bit that leaves.
Wide times_x(Wide value) {
    return value >> 1 ^ (Wide{0xE1} << 120 & wide_mask(value & 1));
}

// Bit by bit, from the coefficient of x^0, with every step the same whatever the bits are.
Wide times_portably(Wide value, Wide hash_key) {
    Wide product = 0;
    for (int bit = 127; bit >= 0; --bit) {
        product ^= hash_key & wide_mask(value >> bit & 1);
        hash_key = times_x(hash_key);
    }
    return product;
}

Vector from_wide(Wide value) {
    return _mm_loadu_si128(reinterpret_cast<const Vector*>(&value));
}

Wide to_wide(Vector vector) {
    Wide value;
    _mm_storeu_si128(reinterpret_cast<Vector*>(&value), vector);
    return value;
}

// A product before its reduction: the low and high words of the schoolbook sum, and (lo + hi)(lo' + hi') of the
// halves, from which the middle word follows (Karatsuba). Sums of products may share all three.
struct Unreduced {
    Vector low = _mm_setzero_si128();
    Vector halves = _mm_setzero_si128();
    Vector high = _mm_setzero_si128();

    [[gnu::target("pclmul"), gnu::always_inline]] void add(Vector left, Vector right) {
        low = _mm_xor_si128(low, _mm_clmulepi64_si128(left, right, 0x00));
        high = _mm_xor_si128(high, _mm_clmulepi64_si128(left, right, 0x11));
        const Vector left_halves = _mm_xor_si128(left, _mm_shuffle_epi32(left, 0x4E));
        const Vector right_halves = _mm_xor_si128(right, _mm_shuffle_epi32(right, 0x4E));
        halves = _mm_xor_si128(halves, _mm_clmulepi64_si128(left_halves, right_halves, 0x00));
    }

    // With the sum of the halves of `right` worked out before, as for the powers of the hash key.
    [[gnu::target("pclmul"), gnu::always_inline]] void add(Vector left, Vector right, Vector right_halves) {
        low = _mm_xor_si128(low, _mm_clmulepi64_si128(left, right, 0x00));
        high = _mm_xor_si128(high, _mm_clmulepi64_si128(left, right, 0x11));
        const Vector left_halves = _mm_xor_si128(left, _mm_shuffle_epi32(left, 0x4E));
        halves = _mm_xor_si128(halves, _mm_clmulepi64_si128(left_halves, right_halves, 0x00));
    }

    // In the tag's bit order the product of two 128-bit numbers is 255 bits long and reflected, so it is shifted by
    // one. Its lower half holds the highest powers, which x^128 = x^7 + x^2 + x + 1 folds into the upper half: first
    // the bits that would fold twice, then the rest. All of it stays in vector registers.
    [[gnu::always_inline]] Vector reduce_vector() const {
        const Vector between = _mm_xor_si128(halves, _mm_xor_si128(low, high));
        Vector bottom = _mm_xor_si128(low, _mm_slli_si128(between, 8));
        Vector top = _mm_xor_si128(high, _mm_srli_si128(between, 8));
        top = _mm_or_si128(shifted_left_once(top), _mm_srli_si128(_mm_srli_epi64(bottom, 63), 8));
        bottom = shifted_left_once(bottom);

        const Vector x0 = _mm_slli_si128(bottom, 8); // the low word, moved up
        const Vector folded =
            _mm_xor_si128(bottom, _mm_xor_si128(_mm_slli_epi64(x0, 63),
                                                _mm_xor_si128(_mm_slli_epi64(x0, 62), _mm_slli_epi64(x0, 57))));
        return _mm_xor_si128(
            _mm_xor_si128(top, folded),
            _mm_xor_si128(shifted_right<1>(folded), _mm_xor_si128(shifted_right<2>(folded), shifted_right<7>(folded))));
    }

    Wide reduce() const { return to_wide(reduce_vector()); }

private:
    // The whole 128 bits, across both words.
    [[gnu::always_inline]] static Vector shifted_left_once(Vector value) {
        return _mm_or_si128(_mm_slli_epi64(value, 1), _mm_slli_si128(_mm_srli_epi64(value, 63), 8));
    }

    template <int BITS>
    [[gnu::always_inline]] static Vector shifted_right(Vector value) {
        return _mm_or_si128(_mm_srli_epi64(value, BITS), _mm_srli_si128(_mm_slli_epi64(value, 64 - BITS), 8));
    }
};

[[gnu::target("pclmul")]] Wide times_with_instructions(Wide value, Wide hash_key) {
    Unreduced product;
    product.add(from_wide(value), from_wide(hash_key));
    return product.reduce();
}

// The block as a big-endian number.
[[gnu::target("ssse3")]] Vector number_at(base::Bytes block) {
    const Vector reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const Vector*>(block.data())), reversed);
}

// Eight blocks go as (((s + a)H + b)H + ...)H = (s + a)H^8 + bH^7 + ... + hH, whose products do not wait for each
// other and share one reduction.
[[gnu::target("pclmul,ssse3"), gnu::always_inline]] inline Vector ghash_eight(Vector sum, const uint8_t* data,
                                                                              const std::array<Vector, 8>& powers) {
    Unreduced product;
    product.add(_mm_xor_si128(number_at(base::Bytes(data, BLOCK_SIZE)), sum), powers[7]);
    for (size_t index = 1; index < 8; ++index)
        product.add(number_at(base::Bytes(data + index * BLOCK_SIZE, BLOCK_SIZE)), powers[7 - index]);
    return product.reduce_vector();
}

[[gnu::target("pclmul,ssse3")]] Wide ghash_eight(Wide sum, base::Bytes data, const std::array<Wide, 8>& powers) {
    std::array<Vector, 8> vectors;
    for (size_t index = 0; index < vectors.size(); ++index)
        vectors[index] = from_wide(powers[index]);
    return to_wide(ghash_eight(from_wide(sum), data.data(), vectors));
}

// Up to one block, padded with zeros.
Wide load_padded(base::Bytes bytes) {
    if (bytes.size() >= BLOCK_SIZE)
        return base::load_be<Wide>(bytes);
    Block block{};
    base::copy(block, bytes);
    return base::load_be<Wide>(block);
}

// Whole pieces of eight blocks and then one block at a time, the last one padded with zeros.
[[gnu::target("pclmul,ssse3")]] Wide ghash_rest(Wide sum, base::Bytes data, const std::array<Wide, 8>& powers) {
    for (; data.size() >= 8 * BLOCK_SIZE; data = data.subspan(8 * BLOCK_SIZE))
        sum = ghash_eight(sum, data, powers);
    for (size_t offset = 0; offset < data.size(); offset += BLOCK_SIZE)
        sum = times_with_instructions(sum ^ load_padded(data.subspan(offset)), powers[0]);
    return sum;
}

// The counter blocks of counter mode: the nonce and a big-endian count in the last four bytes, which grows by one a
// block and wraps as the count's own 32 bits do. The count is kept little-endian in its lane and turned at each use.
class Counters {
public:
    [[gnu::target("ssse3")]] Counters(const Nonce& nonce, uint32_t first) {
        Block block{};
        base::copy(block, nonce);
        base::store_le<uint32_t>(block, nonce.size(), first);
        count_ = load(block);
    }

    [[gnu::target("ssse3")]] Vector next() {
        const Vector block =
            _mm_shuffle_epi8(count_, _mm_set_epi8(12, 13, 14, 15, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
        count_ = _mm_add_epi32(count_, _mm_set_epi32(1, 0, 0, 0));
        return block;
    }

private:
    Vector count_;
};

using RoundKeys = std::array<Vector, Aes128::ROUNDS + 1>;

template <size_t COUNT>
[[gnu::target("aes,ssse3")]] std::array<Vector, COUNT> key_stream_of(const RoundKeys& keys, Counters& counters) {
    std::array<Vector, COUNT> states;
    for (Vector& state : states)
        state = _mm_xor_si128(counters.next(), keys[0]);
    for (size_t round = 1; round < Aes128::ROUNDS; ++round) {
        for (Vector& state : states)
            state = _mm_aesenc_si128(state, keys[round]);
    }
    for (Vector& state : states)
        state = _mm_aesenclast_si128(state, keys[Aes128::ROUNDS]);
    return states;
}

// The key stream of eight blocks goes over the text at once; the round keys stay in registers for the whole text.
[[gnu::target("aes,ssse3")]] void ctr_with_instructions(const std::array<Block, Aes128::ROUNDS + 1>& round_keys,
                                                        const Nonce& nonce, uint32_t first, base::MutableBytes data) {
    RoundKeys keys;
    for (size_t round = 0; round <= Aes128::ROUNDS; ++round)
        keys[round] = load(round_keys[round]);
    Counters counters{nonce, first};

    const auto text = [&](size_t index) { return reinterpret_cast<Vector*>(data.data() + index * BLOCK_SIZE); };

    constexpr size_t WHOLE = Aes128::PARALLEL * BLOCK_SIZE;
    for (; data.size() >= WHOLE; data = data.subspan(WHOLE)) {
        const auto states = key_stream_of<Aes128::PARALLEL>(keys, counters);
        for (size_t index = 0; index < states.size(); ++index)
            _mm_storeu_si128(text(index), _mm_xor_si128(_mm_loadu_si128(text(index)), states[index]));
    }
    for (; !data.empty(); data = data.subspan(std::min(data.size(), BLOCK_SIZE))) {
        Block block{};
        base::copy(block, data.first(std::min(data.size(), BLOCK_SIZE)));
        store(block, _mm_xor_si128(load(block), key_stream_of<1>(keys, counters)[0]));
        base::copy(data, std::span(block).first(std::min(data.size(), BLOCK_SIZE)));
    }
}

// Counter mode and GHASH over the ciphertext in one pass, eight blocks at a time: the AES instructions work on the
// key stream of one piece while the multiplications hash the ciphertext of the piece before, which neither waits for.
// `sealing` encrypts, so the ciphertext is what the pass writes; otherwise it is what the pass reads. Returns the sum
// of the hash after `sum` and the whole text.
[[gnu::target("aes,pclmul,ssse3")]] Wide crypt_and_hash(const std::array<Block, Aes128::ROUNDS + 1>& round_keys,
                                                        const std::array<Wide, 8>& powers, const Nonce& nonce, Wide sum,
                                                        base::Bytes in, base::MutableBytes out, bool sealing) {
    RoundKeys keys;
    for (size_t round = 0; round <= Aes128::ROUNDS; ++round)
        keys[round] = load(round_keys[round]);
    std::array<Vector, 8> hash_powers, power_halves;
    for (size_t index = 0; index < hash_powers.size(); ++index) {
        hash_powers[index] = from_wide(powers[index]);
        power_halves[index] = _mm_xor_si128(hash_powers[index], _mm_shuffle_epi32(hash_powers[index], 0x4E));
    }
    Counters counters{nonce, FIRST_DATA_COUNTER};
    constexpr size_t WHOLE = Aes128::PARALLEL * BLOCK_SIZE;
    const base::Bytes ciphertext = sealing ? base::Bytes(out) : in;

    // Each round of the cipher over the eight blocks goes beside the product of one block of the hash.
    Vector running = from_wide(sum);
    size_t done = 0;
    size_t hashed = 0;
    for (; in.size() - done >= WHOLE; done += WHOLE) {
        std::array<Vector, Aes128::PARALLEL> states;
        for (Vector& state : states)
            state = _mm_xor_si128(counters.next(), keys[0]);
        const bool hashing = !sealing || hashed < done;
        const uint8_t* const piece = ciphertext.data() + hashed;
        Unreduced product;
        for (size_t round = 1; round < Aes128::ROUNDS; ++round) {
            for (Vector& state : states)
                state = _mm_aesenc_si128(state, keys[round]);
            if (hashing && round <= Aes128::PARALLEL) {
                const size_t index = round - 1;
                Vector block = number_at(base::Bytes(piece + index * BLOCK_SIZE, BLOCK_SIZE));
                if (index == 0)
                    block = _mm_xor_si128(block, running);
                product.add(block, hash_powers[7 - index], power_halves[7 - index]);
            }
        }
        if (hashing) {
            running = product.reduce_vector();
            hashed += WHOLE;
        }
        const auto* const from = reinterpret_cast<const Vector*>(in.data() + done);
        auto* const to = reinterpret_cast<Vector*>(out.data() + done);
        for (size_t index = 0; index < states.size(); ++index) {
            const Vector stream = _mm_aesenclast_si128(states[index], keys[Aes128::ROUNDS]);
            _mm_storeu_si128(to + index, _mm_xor_si128(_mm_loadu_si128(from + index), stream));
        }
    }
    sum = to_wide(running);
    if (!sealing)
        sum = ghash_rest(sum, ciphertext.subspan(hashed), powers);
    for (size_t at = done; at < in.size(); at += BLOCK_SIZE) {
        const size_t count = std::min(in.size() - at, BLOCK_SIZE);
        Block block{};
        base::copy(block, in.subspan(at, count));
        store(block, _mm_xor_si128(load(block), key_stream_of<1>(keys, counters)[0]));
        base::copy(out.subspan(at, count), std::span(block).first(count));
    }
    return sealing ? ghash_rest(sum, ciphertext.subspan(hashed), powers) : sum;
}

Block counter_block(const Nonce& nonce, uint32_t counter) {
    Block block;
    base::copy(block, nonce);
    base::store_be<uint32_t>(block, nonce.size(), counter);
    return block;
}

} // namespace

Engine best_engine() {
    static const Engine best = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        const bool has =
            __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_AES) && (ecx & bit_PCLMUL) && (ecx & bit_SSSE3);
        return has ? Engine::Instructions : Engine::Portable;
    }();
    return best;
}

// The key's own words come first; each further word adds the word four back to the one before it, which every fourth
// time is rotated, put through the box and given the round's constant.
Aes128::Aes128(const Key& key, Engine engine) : engine_(engine) {
    round_keys_[0] = key;
    uint8_t round_constant = 1;
    for (size_t index = 1; index <= ROUNDS; ++index) {
        const Block& previous = round_keys_[index - 1];
        Block word{previous[13], previous[14], previous[15], previous[12]};
        store(word, sub_bytes(load(word)));
        word[0] ^= round_constant;
        for (size_t offset = 0; offset < BLOCK_SIZE; ++offset)
            round_keys_[index][offset] = word[offset % 4] ^= previous[offset];
        round_constant = doubled(round_constant);
    }
}

void Aes128::encrypt_block(Block& block) const {
    if (engine_ == Engine::Instructions)
        encrypt_with_instructions(round_keys_, std::span<Block, 1>(&block, 1));
    else
        encrypt_portably(round_keys_, std::span<Block, 1>(&block, 1));
}

void Aes128::encrypt_blocks(std::span<Block, PARALLEL> blocks) const {
    if (engine_ == Engine::Instructions)
        encrypt_with_instructions(round_keys_, blocks);
    else
        encrypt_portably(round_keys_, blocks);
}

Gcm::Gcm(const Key& key, Engine engine) : aes_(key, engine) {
    Block hash_key{};
    aes_.encrypt_block(hash_key);
    powers_[0] = load_padded(hash_key);
    if (engine == Engine::Instructions) {
        for (size_t index = 1; index < powers_.size(); ++index)
            powers_[index] = times_with_instructions(powers_[index - 1], powers_[0]);
    }
}

void Gcm::ctr(const Nonce& nonce, base::MutableBytes data) const {
    if (aes_.engine() == Engine::Instructions)
        return ctr_with_instructions(aes_.round_keys(), nonce, FIRST_DATA_COUNTER, data);

    uint32_t counter = FIRST_DATA_COUNTER;
    std::array<Block, Aes128::PARALLEL> stream;
    while (!data.empty()) {
        for (Block& block : stream)
            block = counter_block(nonce, counter++);
        aes_.encrypt_blocks(stream);
        for (const Block& block : stream) {
            const size_t count = std::min(data.size(), BLOCK_SIZE);
            if (count == BLOCK_SIZE) {
                const auto text = reinterpret_cast<Vector*>(data.data());
                _mm_storeu_si128(text, _mm_xor_si128(_mm_loadu_si128(text), load(block)));
            }
            for (size_t index = 0; index < count % BLOCK_SIZE; ++index)
                data[index] ^= block[index];
            data = data.subspan(count);
        }
    }
}

Block Gcm::tag(const Nonce& nonce, base::Bytes aad, base::Bytes ciphertext) const {
    return finish(nonce, ghash(ghash(0, aad), ciphertext), aad.size(), ciphertext.size());
}

Block Gcm::seal(const Nonce& nonce, base::Bytes aad, base::Bytes plaintext, base::MutableBytes ciphertext) const {
    if (aes_.engine() != Engine::Instructions) {
        if (ciphertext.data() != plaintext.data())
            base::copy(ciphertext, plaintext);
        ctr(nonce, ciphertext);
        return tag(nonce, aad, ciphertext);
    }
    const Element sum = crypt_and_hash(aes_.round_keys(), powers_, nonce, ghash(0, aad), plaintext, ciphertext, true);
    return finish(nonce, sum, aad.size(), ciphertext.size());
}

bool Gcm::open(const Nonce& nonce, base::Bytes aad, base::MutableBytes data, base::Bytes tag) const {
    Block expected;
    if (aes_.engine() == Engine::Instructions) {
        const Element sum = crypt_and_hash(aes_.round_keys(), powers_, nonce, ghash(0, aad), data, data, false);
        expected = finish(nonce, sum, aad.size(), data.size());
    } else {
        expected = this->tag(nonce, aad, data);
        ctr(nonce, data);
    }
    // Text that fails its check is nobody's: none of it is left behind.
    if (!crypto::constant_time_equal(expected, tag)) {
        std::ranges::fill(data, 0);
        return false;
    }
    return true;
}

Block Gcm::finish(const Nonce& nonce, Element sum, size_t aad_size, size_t text_size) const {
    const Element bit_lengths = Element{aad_size * 8} << 64 | text_size * 8;
    Block tag;
    base::store_be<Element>(tag, 0, times_hash_key(sum ^ bit_lengths) ^ load_padded(key_stream(nonce, TAG_COUNTER)));
    return tag;
}

Block Gcm::key_stream(const Nonce& nonce, uint32_t counter) const {
    Block block = counter_block(nonce, counter);
    aes_.encrypt_block(block);
    return block;
}

Gcm::Element Gcm::times_hash_key(Element value) const {
    return aes_.engine() == Engine::Instructions ? times_with_instructions(value, powers_[0])
                                                 : times_portably(value, powers_[0]);
}

Gcm::Element Gcm::ghash(Element sum, base::Bytes data) const {
    if (aes_.engine() == Engine::Instructions)
        return ghash_rest(sum, data, powers_);
    for (size_t offset = 0; offset < data.size(); offset += BLOCK_SIZE)
        sum = times_hash_key(sum ^ load_padded(data.subspan(offset)));
    return sum;
}

} // namespace kovra::tls::aes
