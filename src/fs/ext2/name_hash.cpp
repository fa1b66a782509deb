#include "fs/ext2/name_hash.h"

#include <bit>

namespace fs::ext2 {
namespace {

using Buffer = std::array<uint32_t, 4>;

constexpr Buffer NO_SEED{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

int byte_at(std::string_view name, size_t index, bool unsigned_bytes) {
    const auto byte = static_cast<uint8_t>(name[index]);
    return unsigned_bytes ? byte : static_cast<int8_t>(byte);
}

// Packs up to `count` words of the name, big end first, padded with its length.
template <size_t N>
std::array<uint32_t, N> words_of(std::string_view name, bool unsigned_bytes) {
    uint32_t pad = static_cast<uint32_t>(name.size()) | static_cast<uint32_t>(name.size()) << 8;
    pad |= pad << 16;
    std::array<uint32_t, N> words;
    words.fill(pad);
    const size_t length = std::min(name.size(), N * 4);
    uint32_t value = pad;
    size_t word = 0;
    for (size_t index = 0; index < length; ++index) {
        value = static_cast<uint32_t>(byte_at(name, index, unsigned_bytes)) + (value << 8);
        if (index % 4 == 3) {
            words[word++] = value;
            value = pad;
        }
    }
    if (word < N && length % 4 != 0)
        words[word] = value;
    return words;
}

void half_md4(Buffer& buffer, const std::array<uint32_t, 8>& in) {
    constexpr uint32_t K2 = 0x5A827999;
    constexpr uint32_t K3 = 0x6ED9EBA1;
    const auto f = [](uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); };
    const auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) + ((x ^ y) & z); };
    const auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
    uint32_t a = buffer[0], b = buffer[1], c = buffer[2], d = buffer[3];
    const auto round = [](auto function, uint32_t& w, uint32_t x, uint32_t y, uint32_t z, uint32_t add, int shift) {
        w = std::rotl(w + function(x, y, z) + add, shift);
    };

    round(f, a, b, c, d, in[0], 3);
    round(f, d, a, b, c, in[1], 7);
    round(f, c, d, a, b, in[2], 11);
    round(f, b, c, d, a, in[3], 19);
    round(f, a, b, c, d, in[4], 3);
    round(f, d, a, b, c, in[5], 7);
    round(f, c, d, a, b, in[6], 11);
    round(f, b, c, d, a, in[7], 19);

    round(g, a, b, c, d, in[1] + K2, 3);
    round(g, d, a, b, c, in[3] + K2, 5);
    round(g, c, d, a, b, in[5] + K2, 9);
    round(g, b, c, d, a, in[7] + K2, 13);
    round(g, a, b, c, d, in[0] + K2, 3);
    round(g, d, a, b, c, in[2] + K2, 5);
    round(g, c, d, a, b, in[4] + K2, 9);
    round(g, b, c, d, a, in[6] + K2, 13);

    round(h, a, b, c, d, in[3] + K3, 3);
    round(h, d, a, b, c, in[7] + K3, 9);
    round(h, c, d, a, b, in[2] + K3, 11);
    round(h, b, c, d, a, in[6] + K3, 15);
    round(h, a, b, c, d, in[1] + K3, 3);
    round(h, d, a, b, c, in[5] + K3, 9);
    round(h, c, d, a, b, in[0] + K3, 11);
    round(h, b, c, d, a, in[4] + K3, 15);

    buffer[0] += a;
    buffer[1] += b;
    buffer[2] += c;
    buffer[3] += d;
}

void tea(Buffer& buffer, const std::array<uint32_t, 4>& in) {
    constexpr uint32_t DELTA = 0x9E3779B9;
    uint32_t sum = 0, b0 = buffer[0], b1 = buffer[1];
    for (int round = 0; round < 16; ++round) {
        sum += DELTA;
        b0 += ((b1 << 4) + in[0]) ^ (b1 + sum) ^ ((b1 >> 5) + in[1]);
        b1 += ((b0 << 4) + in[2]) ^ (b0 + sum) ^ ((b0 >> 5) + in[3]);
    }
    buffer[0] += b0;
    buffer[1] += b1;
}

uint32_t legacy(std::string_view name, bool unsigned_bytes) {
    uint32_t hash = 0, first = 0x12a3fe2d, second = 0x37abe8f9;
    for (size_t index = 0; index < name.size(); ++index) {
        hash = second + (first ^ static_cast<uint32_t>(byte_at(name, index, unsigned_bytes) * 7152373));
        if (hash & 0x80000000)
            hash -= 0x7fffffff;
        second = first;
        first = hash;
    }
    return first << 1;
}

// Hands the name to `mix` in pieces of `N` words, at least one.
template <size_t N, class Mix>
void in_chunks(std::string_view name, bool unsigned_bytes, Mix mix) {
    size_t at = 0;
    do {
        mix(words_of<N>(name.substr(at), unsigned_bytes));
        at += N * 4;
    } while (at < name.size());
}

} // namespace

uint32_t name_hash(NameHash kind, std::string_view name, const std::array<uint32_t, 4>& seed, bool unsigned_bytes) {
    Buffer buffer = std::ranges::any_of(seed, [](uint32_t word) { return word != 0; }) ? seed : NO_SEED;
    uint32_t hash = 0;
    switch (kind) {
    case NameHash::Legacy: hash = legacy(name, unsigned_bytes); break;
    case NameHash::HalfMd4:
        in_chunks<8>(name, unsigned_bytes, [&](const auto& words) { half_md4(buffer, words); });
        hash = buffer[1];
        break;
    case NameHash::Tea:
        in_chunks<4>(name, unsigned_bytes, [&](const auto& words) { tea(buffer, words); });
        hash = buffer[0];
        break;
    }
    return hash & ~1u;
}

} // namespace fs::ext2
