// The heap's logic, over a region that grows at its end. Blocks of up to 4096 bytes come from nine power-of-two size
// classes, carved from 32 KiB chunks; larger ones first-fit from an address-ordered list that merges neighbours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace memory::heap {

class KernelAllocator {
public:
    static constexpr size_t MIN_ALIGNMENT = 16;
    static constexpr size_t CHUNK_SIZE = 32 * 1024;
    static constexpr size_t GROWTH_STEP = 64 * 1024;

    // Makes `length` more bytes usable at `address`, or nothing at all.
    using Grow = bool (*)(uintptr_t address, size_t length);

    // `base` is aligned to a chunk. `chunk_classes` is zeroed and has a byte for each chunk the region may grow to.
    KernelAllocator(uintptr_t base, std::span<uint8_t> chunk_classes)
        : base_(base), end_(base), chunk_classes_(chunk_classes) {}

    // Null when the region cannot grow enough. `alignment` is a power of two.
    void* allocate(size_t size, size_t alignment, Grow grow);

    // False when `block` is plainly not an allocated block.
    [[nodiscard]] bool deallocate(void* block);

    size_t mapped_bytes() const { return end_ - base_; }
    size_t used_bytes() const { return used_bytes_; }

private:
    static constexpr size_t SMALLEST_CLASS = 16;
    static constexpr size_t LARGEST_CLASS = 4096;
    static constexpr size_t CLASS_COUNT = 9;

    struct FreeBlock {
        FreeBlock* next;
    };

    struct FreeRange {
        FreeRange* next;
        size_t size;
    };

    // Stands before a large block. Small blocks need none: their chunk tells their size.
    struct Header {
        size_t size; // with the header
        uint64_t seal;
    };

    void* allocate_small(size_t size_class, Grow grow);
    void* allocate_large(size_t size, size_t alignment, Grow grow);
    void push_small(size_t size_class, uintptr_t block);

    // Takes a range whose byte at `offset` is aligned; 0 when there is none.
    uintptr_t take_range(size_t size, size_t alignment, size_t offset, Grow grow);
    uintptr_t first_fit(size_t size, size_t alignment, size_t offset);
    void give_range(uintptr_t start, size_t size);
    size_t free_tail() const;

    size_t capacity() const { return chunk_classes_.size() * CHUNK_SIZE; }
    uint8_t& chunk_class(uintptr_t address) { return chunk_classes_[(address - base_) / CHUNK_SIZE]; }

    uintptr_t base_;
    uintptr_t end_;
    std::span<uint8_t> chunk_classes_; // the size class plus one; 0 where large blocks live
    std::array<FreeBlock*, CLASS_COUNT> free_blocks_{};
    FreeRange* free_ranges_ = nullptr;
    size_t used_bytes_ = 0;
};

} // namespace memory::heap
