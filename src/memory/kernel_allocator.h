// The heap's logic, over a region that grows at its end. Blocks of up to 4096 bytes come from nine power-of-two size
// classes, carved from 32 KiB chunks; larger ones first-fit from an address-ordered list that merges neighbours. A
// chunk whose blocks are all free again goes back to that list, so that what a moment of many small blocks took is
// not kept for ever; each class keeps one empty chunk, so that a block made and freed again and again at the edge of
// a chunk does not carve and return it each time.
//
// A long free range gives the pages in its middle back: the caller takes them out of the list (`take_idle_pages`),
// unmaps them where no processor remembers them any more, and returns the run (`give_back`). Whatever is carved from
// the list later is mapped again first, so only ranges in the list ever lack pages, and never at their first bytes.
// That waits a moment after the free, so that a block that is freed and made again at every frame keeps its pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace memory::heap {

class KernelAllocator {
public:
    static constexpr size_t MIN_ALIGNMENT = 16;
    static constexpr size_t CHUNK_SIZE = 32 * 1024;
    static constexpr size_t GROWTH_STEP = 64 * 1024;

    static constexpr size_t PAGE_SIZE = 4096;
    static constexpr size_t LEAST_RELEASE = 64 * 1024; // fewer idle bytes than this stay mapped
    static constexpr uint64_t RELEASE_DELAY_MS = 250;

    // Makes `length` more bytes usable at `address`, or nothing at all.
    using Grow = bool (*)(uintptr_t address, size_t length);

    // Pages taken out of the free list. All but the first are to be unmapped before they go back.
    struct IdleRun {
        uintptr_t start;
        size_t length;

        uintptr_t unused_start() const { return start + PAGE_SIZE; }
        size_t unused_length() const { return length - PAGE_SIZE; }
    };

    // `base` is aligned to a chunk. `chunk_classes` is zeroed and has a byte for each chunk the region may grow to,
    // and so has `page_flags`, which holds a bit for each of its pages; `chunk_counts` has a number for each.
    KernelAllocator(uintptr_t base, std::span<uint8_t> chunk_classes, std::span<uint8_t> page_flags,
                    std::span<uint16_t> chunk_counts)
        : base_(base), end_(base), chunk_classes_(chunk_classes), unmapped_pages_(page_flags),
          blocks_in_use_(chunk_counts) {}

    // Null when the region cannot grow enough. `alignment` is a power of two.
    void* allocate(size_t size, size_t alignment, Grow grow);

    // False when `block` is plainly not an allocated block.
    [[nodiscard]] bool deallocate(void* block);

    // After `deallocate`: a run of idle pages worth unmapping, once one has been waiting for `RELEASE_DELAY_MS`. The
    // caller asks again until there is none. With `now` false it cannot unmap anything at present.
    std::optional<IdleRun> take_idle_pages(bool now, uint64_t time_ms);

    // The run's unused pages are no longer mapped, and no processor remembers them.
    void give_back(IdleRun run);

    // Whether a run waits for its moment.
    bool has_idle_pages() const { return idle_since_ms_.has_value(); }

    // The region's end, and how much of it has pages.
    size_t mapped_bytes() const { return end_ - base_; }
    size_t backed_bytes() const { return mapped_bytes() - unmapped_count_ * PAGE_SIZE; }
    size_t used_bytes() const { return used_bytes_; }

private:
    static constexpr size_t SMALLEST_CLASS = 16;
    static constexpr size_t LARGEST_CLASS = 4096;
    static constexpr size_t CLASS_COUNT = 9;

    // Two words fit into the smallest block, so that a chunk's blocks can leave the list wherever they are in it.
    struct FreeBlock {
        FreeBlock* next;
        FreeBlock* previous;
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
    void unlink_small(size_t size_class, FreeBlock* block);
    void retire_chunk(size_t size_class, uintptr_t chunk);

    struct Span {
        uintptr_t start;
        size_t size;
    };

    // Takes a range whose byte at `offset` is aligned; 0 when there is none.
    uintptr_t take_range(size_t size, size_t alignment, size_t offset, Grow grow);
    uintptr_t first_fit(size_t size, size_t alignment, size_t offset, Grow grow);
    Span give_range(uintptr_t start, size_t size); // gives the free range that it became part of
    size_t free_tail() const;

    // The pages between the first bytes of a free range, which hold its node, and its end.
    std::optional<IdleRun> idle_run_of(Span range) const;
    std::optional<IdleRun> hold_out(Span range);
    bool map_again(uintptr_t start, uintptr_t end, Grow grow);
    size_t mapped_pages(uintptr_t start, uintptr_t end) const;

    size_t capacity() const { return chunk_classes_.size() * CHUNK_SIZE; }
    uint8_t& chunk_class(uintptr_t address) { return chunk_classes_[(address - base_) / CHUNK_SIZE]; }
    uint16_t& blocks_in_use(uintptr_t address) { return blocks_in_use_[(address - base_) / CHUNK_SIZE]; }
    size_t page_of(uintptr_t address) const { return (address - base_) / PAGE_SIZE; }
    bool is_unmapped(size_t page) const { return unmapped_pages_[page / 8] >> page % 8 & 1; }
    void mark_unmapped(size_t page, bool unmapped);

    uintptr_t base_;
    uintptr_t end_;
    std::span<uint8_t> chunk_classes_; // the size class plus one; 0 where large blocks live
    std::span<uint8_t> unmapped_pages_;
    std::span<uint16_t> blocks_in_use_; // of each chunk of small blocks
    std::array<FreeBlock*, CLASS_COUNT> free_blocks_{};
    std::array<uintptr_t, CLASS_COUNT> spare_chunks_{}; // an empty chunk that each class keeps, or 0
    FreeRange* free_ranges_ = nullptr;
    size_t used_bytes_ = 0;
    size_t unmapped_count_ = 0;
    Span last_freed_{};
    std::optional<uint64_t> idle_since_ms_; // when a free last left a run worth unmapping
};

} // namespace memory::heap
