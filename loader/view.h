// The loader is built without the C++ library; these two small types are all it misses of it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace loader {

template <class T>
struct View {
    T* items = nullptr;
    size_t size = 0;

    T* begin() const { return items; }
    T* end() const { return items + size; }
    T& operator[](size_t index) const { return items[index]; }
    bool empty() const { return size == 0; }
};

// A little-endian value at any alignment.
template <class T>
T load(const void* record, size_t offset) {
    T value;
    __builtin_memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

// The kernel's command line under construction. A word that does not fit is left out whole, never cut: cut short, a
// partition's GUID or a screen mode would name another.
class CommandLine {
public:
    CommandLine& operator<<(char character) {
        if (dropping_)
            return *this;
        if (length_ < CAPACITY) {
            text_[length_++] = character;
            return *this;
        }

        // Takes the word back out, with the space before it, and leaves out the rest of it.
        for (size_t index = word_start_; index < length_; ++index)
            text_[index] = 0;
        length_ = word_start_;
        dropping_ = true;
        return *this;
    }

    CommandLine& operator<<(View<const char> text) {
        for (const char character : text)
            *this << character;
        return *this;
    }

    CommandLine& operator<<(const char* text) {
        while (*text)
            *this << *text++;
        return *this;
    }

    CommandLine& operator<<(uint32_t number) {
        if (number >= 10)
            *this << number / 10;
        return *this << static_cast<char>('0' + number % 10);
    }

    CommandLine& hex(uint32_t number, int digits) {
        while (digits-- > 0)
            *this << "0123456789ABCDEF"[number >> (4 * digits) & 0xF];
        return *this;
    }

    // Starts a new word.
    CommandLine& word() {
        word_start_ = length_;
        dropping_ = false;
        return length_ == 0 ? *this : *this << ' ';
    }

    const char* text() const { return text_; }

private:
    static constexpr size_t CAPACITY = 4095;

    char text_[CAPACITY + 1] = {};
    size_t length_ = 0;
    size_t word_start_ = 0;
    bool dropping_ = false;
};

} // namespace loader
