#include "user/src/tls/aes.h"

#include <bit>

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

// What a byte in the top row adds to its column through SubBytes and MixColumns. For other rows, rotate it.
constexpr auto MIXED = [] {
    std::array<uint32_t, 256> table;
    for (size_t index = 0; index < table.size(); ++index) {
        const uint32_t once = SBOX[index];
        const uint32_t twice = doubled(once);
        table[index] = twice | once << 8 | once << 16 | (twice ^ once) << 24;
    }
    return table;
}();

// Looks up one byte of each of four columns, top row first, and adds what they give, each turned to its row.
template <class Table>
[[gnu::always_inline]] inline uint32_t gather(const Table& table, uint32_t top, uint32_t second, uint32_t third,
                                              uint32_t bottom) {
    const auto row = [&](uint32_t column, int shift) {
        return std::rotl(uint32_t{table[column >> shift & 0xFF]}, shift);
    };
    return row(top, 0) ^ row(second, 8) ^ row(third, 16) ^ row(bottom, 24);
}

// One round. Taking each row from one column further along is ShiftRows.
template <class Table, class State>
[[gnu::always_inline]] inline State round(const Table& table, const State& state, const State& key) {
    return {gather(table, state[0], state[1], state[2], state[3]) ^ key[0],
            gather(table, state[1], state[2], state[3], state[0]) ^ key[1],
            gather(table, state[2], state[3], state[0], state[1]) ^ key[2],
            gather(table, state[3], state[0], state[1], state[2]) ^ key[3]};
}

// Multiplies by x in the tag's field, GF(2^128).
constexpr Wide times_x(Wide value) {
    return value >> 1 ^ (value & 1 ? Wide{0xE1} << 120 : 0);
}

// What the byte that a multiplication by x^8 pushes out adds to the upper half.
constexpr auto REDUCTION = [] {
    std::array<uint64_t, 256> table;
    for (size_t index = 0; index < table.size(); ++index) {
        Wide value = index;
        for (int step = 0; step < 8; ++step)
            value = times_x(value);
        table[index] = value >> 64;
    }
    return table;
}();

// Up to one block, padded with zeros.
Wide load_padded(base::Bytes bytes) {
    if (bytes.size() >= BLOCK_SIZE)
        return base::load_be<Wide>(bytes);
    Block block{};
    base::copy(block, bytes);
    return base::load_be<Wide>(block);
}

} // namespace

Aes128::Aes128(const Key& key) {
    round_keys_[0] = std::bit_cast<State>(key);

    uint8_t round_constant = 1;
    for (size_t index = 1; index <= ROUNDS; ++index) {
        const State& previous = round_keys_[index - 1];
        const uint32_t rotated = std::rotr(previous.back(), 8);
        uint32_t word = gather(SBOX, rotated, rotated, rotated, rotated) ^ round_constant;
        for (size_t column = 0; column < previous.size(); ++column) {
            word ^= previous[column];
            round_keys_[index][column] = word;
        }
        round_constant = doubled(round_constant);
    }
}

void Aes128::encrypt_block(Block& block) const {
    auto state = std::bit_cast<State>(block);
    for (size_t column = 0; column < state.size(); ++column)
        state[column] ^= round_keys_[0][column];

    for (size_t index = 1; index < ROUNDS; ++index)
        state = round(MIXED, state, round_keys_[index]);
    block = std::bit_cast<Block>(round(SBOX, state, round_keys_[ROUNDS]));
}

Gcm::Gcm(const Key& key) : aes_(key) {
    Block hash_key{};
    aes_.encrypt_block(hash_key);

    // The entries of single bits are successive multiples by x, and every other entry is a sum of those.
    Element multiple = load_padded(hash_key);
    for (size_t bit = 0x80; bit != 0; bit >>= 1) {
        for (size_t higher = 0; higher < table_.size(); higher += 2 * bit)
            table_[higher | bit] = table_[higher] ^ multiple;
        multiple = times_x(multiple);
    }
}

void Gcm::ctr(const Nonce& nonce, base::MutableBytes data) const {
    uint32_t counter = FIRST_DATA_COUNTER;
    for (; data.size() >= BLOCK_SIZE; data = data.subspan(BLOCK_SIZE))
        base::store_le<Wide>(data, 0, base::load_le<Wide>(data) ^ std::bit_cast<Wide>(key_stream(nonce, counter++)));

    const Block last = key_stream(nonce, counter);
    for (size_t index = 0; index < data.size(); ++index)
        data[index] ^= last[index];
}

Block Gcm::tag(const Nonce& nonce, base::Bytes aad, base::Bytes ciphertext) const {
    const Element bit_lengths = Element{aad.size() * 8} << 64 | ciphertext.size() * 8;
    const Element sum = times_hash_key(ghash(ghash(0, aad), ciphertext) ^ bit_lengths);

    Block tag;
    base::store_be<Element>(tag, 0, sum ^ load_padded(key_stream(nonce, TAG_COUNTER)));
    return tag;
}

Block Gcm::key_stream(const Nonce& nonce, uint32_t counter) const {
    Block block;
    base::copy(block, nonce);
    base::store_be<uint32_t>(block, nonce.size(), counter);
    aes_.encrypt_block(block);
    return block;
}

// Horner's rule, a byte at a time from the highest powers.
Gcm::Element Gcm::times_hash_key(Element value) const {
    Element product = 0;
    for (const uint8_t byte : std::bit_cast<Block>(value)) {
        const Element pushed_out = REDUCTION[product & 0xFF];
        product = (product >> 8) ^ (pushed_out << 64) ^ table_[byte];
    }
    return product;
}

Gcm::Element Gcm::ghash(Element sum, base::Bytes data) const {
    for (size_t offset = 0; offset < data.size(); offset += BLOCK_SIZE)
        sum = times_hash_key(sum ^ load_padded(data.subspan(offset)));
    return sum;
}

} // namespace kovra::tls::aes
