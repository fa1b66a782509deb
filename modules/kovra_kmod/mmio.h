// A device's registers in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace kovra_kmod {

template <class T>
struct Register {
    uint32_t offset;

    // One of a row of like registers.
    constexpr Register operator[](uint32_t index) const { return {offset + index * uint32_t{sizeof(T)}}; }
};

// Each access has exactly the register's width, and is ordered against those to DMA memory.
struct Mmio {
    uint8_t* base;

    template <class T>
    T read(Register<T> which) const {
        const T value = *reinterpret_cast<volatile T*>(base + which.offset);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return value;
    }

    template <class T>
    void write(Register<T> which, std::type_identity_t<T> value) const {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        *reinterpret_cast<volatile T*>(base + which.offset) = value;
    }
};

} // namespace kovra_kmod
