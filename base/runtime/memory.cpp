// The C memory functions that the compiler calls. They move machine words in plain loops: `rep movsb` goes a byte at a
// time under emulation, and the kernel has no vector registers.
#include <cstddef>
#include <cstdint>

namespace {

using Word [[gnu::aligned(1), gnu::may_alias]] = uint64_t;
constexpr size_t WORD = sizeof(uint64_t);
constexpr size_t BLOCK_WORDS = 16;
constexpr size_t BLOCK = BLOCK_WORDS * WORD;

Word& word_at(uint8_t* address) {
    return *reinterpret_cast<Word*>(address);
}

Word word_at(const uint8_t* address) {
    return *reinterpret_cast<const Word*>(address);
}

void copy_upwards(uint8_t* to, const uint8_t* from, size_t size) {
    for (; size >= BLOCK; size -= BLOCK, to += BLOCK, from += BLOCK) {
#pragma unroll
        for (size_t offset = 0; offset < BLOCK; offset += WORD)
            word_at(to + offset) = word_at(from + offset);
    }
    for (; size >= WORD; size -= WORD, to += WORD, from += WORD)
        word_at(to) = word_at(from);
    while (size-- > 0)
        *to++ = *from++;
}

void copy_downwards(uint8_t* to, const uint8_t* from, size_t size) {
    for (; size >= BLOCK; size -= BLOCK) {
#pragma unroll
        for (size_t offset = WORD; offset <= BLOCK; offset += WORD)
            word_at(to + size - offset) = word_at(from + size - offset);
    }
    for (; size >= WORD; size -= WORD)
        word_at(to + size - WORD) = word_at(from + size - WORD);
    while (size-- > 0)
        to[size] = from[size];
}

} // namespace

extern "C" {

void* memcpy(void* to, const void* from, size_t size) {
    copy_upwards(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
    return to;
}

void* memmove(void* to, const void* from, size_t size) {
    const bool starts_inside_source = reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from) < size;
    if (!starts_inside_source)
        return memcpy(to, from, size);
    copy_downwards(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
    return to;
}

void* memset(void* start, int value, size_t size) {
    auto* to = static_cast<uint8_t*>(start);
    const uint64_t pattern = static_cast<uint8_t>(value) * 0x0101010101010101u;
    for (; size >= BLOCK; size -= BLOCK, to += BLOCK) {
#pragma unroll
        for (size_t offset = 0; offset < BLOCK; offset += WORD)
            word_at(to + offset) = pattern;
    }
    for (; size >= WORD; size -= WORD, to += WORD)
        word_at(to) = pattern;
    while (size-- > 0)
        *to++ = static_cast<uint8_t>(value);
    return start;
}

int memcmp(const void* first, const void* second, size_t size) {
    const auto* left = static_cast<const uint8_t*>(first);
    const auto* right = static_cast<const uint8_t*>(second);
    size_t index = 0;
    while (size - index >= WORD && word_at(left + index) == word_at(right + index))
        index += WORD;
    while (index < size && left[index] == right[index])
        ++index;
    return index == size ? 0 : left[index] - right[index];
}

int bcmp(const void* first, const void* second, size_t size) {
    return memcmp(first, second, size);
}

void* memchr(const void* start, int value, size_t size) {
    for (const auto* byte = static_cast<const uint8_t*>(start); size > 0; --size, ++byte) {
        if (*byte == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(byte);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

} // extern "C"
