// A program's allocator. Blocks of up to 4096 bytes come from nine power-of-two size classes, larger ones first-fit
// from a list of free regions. Blocks have no header, so freeing needs their size. Memory never goes back to the
// kernel, and a program has one thread, so nothing locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kovra::heap {

class Heap {
public:
    static constexpr size_t LEAST_ALIGNMENT = 16;

    // Null when the kernel has no more to give. `align` is a power of two.
    void* alloc(size_t size, size_t align);
    void* alloc_zeroed(size_t size, size_t align);

    // Size and alignment must be those that the block was allocated with.
    void dealloc(void* block, size_t size, size_t align);

    // Null leaves the old block as it was. Only a block that stays in its size class keeps its address.
    void* realloc(void* block, size_t size, size_t align, size_t new_size);

private:
    // Lies at the start of the free range that it describes. Regions are sorted by address and never touch.
    struct Region {
        size_t size;
        Region* next;
    };

    struct FreeBlock {
        FreeBlock* next;
    };

    bool refill(size_t size_class);
    void push(size_t size_class, void* block);
    void* alloc_large(size_t size, size_t align);
    void* take(size_t size, size_t align);
    void insert(uintptr_t start, size_t size);

    Region* regions_ = nullptr;
    std::array<FreeBlock*, 9> classes_{};
};

extern Heap HEAP;

} // namespace kovra::heap
