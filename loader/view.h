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

// The kernel's command line under construction. What does not fit is dropped.
class CommandLine {
public:
    CommandLine& operator<<(char character) {
        if (length_ < CAPACITY)
            text_[length_++] = character;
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
    CommandLine& word() { return length_ == 0 ? *this : *this << ' '; }

    const char* text() const { return text_; }

private:
    static constexpr size_t CAPACITY = 4095;

    char text_[CAPACITY + 1] = {};
    size_t length_ = 0;
};

} // namespace loader
