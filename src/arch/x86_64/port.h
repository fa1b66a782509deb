// The processor's I/O ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace arch::x86_64::port {

inline uint8_t inb(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline uint16_t inw(uint16_t port) {
    uint16_t value;
    asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline uint32_t inl(uint16_t port) {
    uint32_t value;
    asm volatile("inl %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

inline void outb(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

// Each byte in turn to the one port, in a single instruction: an emulator leaves its translated code once, not for
// every byte.
inline void outsb(uint16_t port, std::string_view bytes) {
    const char* next = bytes.data();
    size_t count = bytes.size();
    asm volatile("rep outsb" : "+S"(next), "+c"(count) : "d"(port) : "memory");
}

inline void outw(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

inline void outl(uint16_t port, uint32_t value) {
    asm volatile("outl %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

// Gives a slow ISA chip about a microsecond, by writing to the unused power-on diagnostics port.
inline void io_wait() {
    outb(0x80, 0);
}

} // namespace arch::x86_64::port
