// Reads bits, the most significant first. Past the end of the bytes it reads zeros.
#pragma once

#include "base/bytes.h"

namespace kovra::mp3 {

struct BitReader {
    base::Bytes bytes;
    size_t position = 0; // in bits

    // At least the next 57 bits, at the top of the word.
    uint64_t peek() const {
        const size_t first = position / 8;
        if (first + sizeof(uint64_t) <= bytes.size()) [[likely]]
            return base::load_be<uint64_t>(base::Bytes{bytes.data() + first, sizeof(uint64_t)}) << position % 8;
        return padded_word(bytes, first) << position % 8;
    }

    // From 0 to 32 bits.
    uint32_t read(unsigned count) {
        const uint32_t value = peek() >> 32 << count >> 32;
        position += count;
        return value;
    }

    bool flag() { return read(1); }

private:
    // Kept out of line, so that `peek` is small enough to be inlined in the Huffman loops.
    [[gnu::cold, gnu::noinline]] static uint64_t padded_word(base::Bytes bytes, size_t first) {
        uint64_t word = 0;
        for (size_t index = first; index < first + sizeof word; ++index)
            word = word << 8 | (index < bytes.size() ? bytes[index] : 0);
        return word;
    }
};

} // namespace kovra::mp3
