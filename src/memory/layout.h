// The map of the virtual address space, and the direct map through which the kernel reaches physical memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace memory {

constexpr uint64_t PAGE_SIZE = 4096;

// The lower half belongs to the running process.
constexpr uint64_t USER_IMAGE_BASE = 0x40'0000;
constexpr uint64_t USER_MAPPINGS_BASE = 0x1000'0000'0000;
constexpr uint64_t USER_MAPPINGS_END = 0x7000'0000'0000;
constexpr uint64_t USER_STACK_TOP = 0x7FFF'FF00'0000;
constexpr uint64_t USER_STACK_SIZE = 128 * 1024;
constexpr uint64_t USER_END = 0x8000'0000'0000;

// The upper half is the same in every address space.
constexpr uint64_t KERNEL_HALF = 0xFFFF'8000'0000'0000;
constexpr uint64_t HEAP_BASE = 0xFFFF'C000'0000'0000;
constexpr uint64_t HEAP_END = 0xFFFF'C100'0000'0000;
constexpr uint64_t STACKS_BASE = 0xFFFF'D000'0000'0000;
constexpr uint64_t MODULES_BASE = 0xFFFF'E000'0000'0000;
constexpr uint64_t MODULES_END = 0xFFFF'E000'4000'0000;
constexpr uint64_t WRITE_COMBINING_BASE = 0xFFFF'E400'0000'0000;
constexpr uint64_t SCANOUT_BASE = 0xFFFF'E800'0000'0000;
constexpr uint64_t KERNEL_IMAGE_BASE = 0xFFFF'FFFF'8000'0000;

// Physical address p is reached at `HHDM_OFFSET` + p. RAM is always mapped there; anything else after `map_physical`.
extern uint64_t HHDM_OFFSET;

template <typename T = uint8_t>
T* direct_map(uint64_t physical) {
    return reinterpret_cast<T*>(HHDM_OFFSET + physical);
}

constexpr uint64_t page_floor(uint64_t address) {
    return address & ~(PAGE_SIZE - 1);
}

constexpr uint64_t page_ceil(uint64_t address) {
    return page_floor(address + PAGE_SIZE - 1);
}

constexpr uint64_t pages_for(uint64_t bytes) {
    return bytes / PAGE_SIZE + (bytes % PAGE_SIZE != 0);
}

} // namespace memory
