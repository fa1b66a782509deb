// Size classes and the first-fit list.
#include "memory/kernel_allocator.h"

#include <algorithm>
#include <bit>
#include <new>

namespace memory::heap {
namespace {

constexpr uint64_t SEAL = 0x6B6F'7672'6168'6561;

constexpr uintptr_t round_up(uintptr_t value, size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

constexpr uintptr_t round_down(uintptr_t value, size_t alignment) {
    return value & ~(alignment - 1);
}

uintptr_t address_of(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

void* pointer_to(uintptr_t address) {
    return reinterpret_cast<void*>(address);
}

} // namespace

void* KernelAllocator::allocate(size_t size, size_t alignment, Grow grow) {
    if (size > capacity() || alignment > capacity())
        return nullptr;

    // A small block is aligned to its own size.
    const size_t needed = std::max({size, alignment, SMALLEST_CLASS});
    if (needed <= LARGEST_CLASS)
        return allocate_small(std::bit_width((needed - 1) / SMALLEST_CLASS), grow);
    return allocate_large(size, std::max(alignment, MIN_ALIGNMENT), grow);
}

bool KernelAllocator::deallocate(void* block) {
    const uintptr_t address = address_of(block);
    if (address < base_ || address >= end_ || address % MIN_ALIGNMENT != 0)
        return false;

    if (const uint8_t tag = chunk_class(address)) {
        const size_t size_class = tag - 1;
        const size_t size = SMALLEST_CLASS << size_class;
        const uintptr_t chunk = round_down(address, CHUNK_SIZE);
        if (address % size != 0 || block == free_blocks_[size_class] || blocks_in_use(chunk) == 0)
            return false;

        push_small(size_class, address);
        used_bytes_ -= size;
        if (--blocks_in_use(chunk) == 0)
            retire_chunk(size_class, chunk);
        return true;
    }

    Header* header = static_cast<Header*>(block) - 1;
    if (address == base_ || header->seal != (SEAL ^ header->size))
        return false;

    header->seal = 0;
    used_bytes_ -= header->size;
    last_freed_ = give_range(address_of(header), header->size);
    return true;
}

std::optional<KernelAllocator::IdleRun> KernelAllocator::take_idle_pages(bool now, uint64_t time_ms) {
    if (idle_run_of(std::exchange(last_freed_, {})) && !idle_since_ms_)
        idle_since_ms_ = time_ms;
    if (!now || !idle_since_ms_ || time_ms - *idle_since_ms_ < RELEASE_DELAY_MS)
        return std::nullopt;

    for (FreeRange* range = free_ranges_; range; range = range->next) {
        if (const auto run = hold_out({address_of(range), range->size}))
            return run;
    }
    idle_since_ms_.reset();
    return std::nullopt;
}

void KernelAllocator::give_back(IdleRun run) {
    for (size_t page = page_of(run.unused_start()); page < page_of(run.start + run.length); ++page)
        mark_unmapped(page, true);
    give_range(run.start, run.length);
}

std::optional<KernelAllocator::IdleRun> KernelAllocator::idle_run_of(Span range) const {
    const uintptr_t start = round_up(range.start + sizeof(FreeRange), PAGE_SIZE);
    const uintptr_t end = round_down(range.start + range.size, PAGE_SIZE);
    if (range.size == 0 || end < start + PAGE_SIZE + LEAST_RELEASE)
        return std::nullopt;
    return IdleRun{start, end - start};
}

// Splits the range around its idle run, when enough of that is still mapped. The run begins on a page that is mapped,
// which holds its node when it is given back: what lay before it may have been taken meanwhile, whole.
std::optional<KernelAllocator::IdleRun> KernelAllocator::hold_out(Span range) {
    auto run = idle_run_of(range);
    if (!run)
        return std::nullopt;
    const uintptr_t run_end = run->start + run->length;
    while (run->start < run_end && is_unmapped(page_of(run->start)))
        run->start += PAGE_SIZE;
    run->length = run_end - run->start;
    if (run->length < PAGE_SIZE + LEAST_RELEASE ||
        mapped_pages(run->unused_start(), run_end) * PAGE_SIZE < LEAST_RELEASE)
        return std::nullopt;

    FreeRange* node = free_ranges_;
    while (node && address_of(node) != range.start)
        node = node->next;
    if (!node || node->size != range.size)
        return std::nullopt;

    const uintptr_t range_end = range.start + range.size;
    if (run_end < range_end)
        node->next = new (pointer_to(run_end)) FreeRange{node->next, range_end - run_end};
    node->size = run->start - range.start;
    return run;
}

// Maps the pages of [start, end) that were given up. What it mapped stays so when it fails.
bool KernelAllocator::map_again(uintptr_t start, uintptr_t end, Grow grow) {
    for (size_t page = page_of(start); page < page_of(end); ++page) {
        if (!is_unmapped(page))
            continue;

        size_t last = page + 1;
        while (last < page_of(end) && is_unmapped(last))
            ++last;
        if (!grow(base_ + page * PAGE_SIZE, (last - page) * PAGE_SIZE))
            return false;
        for (; page < last; ++page)
            mark_unmapped(page, false);
    }
    return true;
}

size_t KernelAllocator::mapped_pages(uintptr_t start, uintptr_t end) const {
    size_t count = 0;
    for (size_t page = page_of(start); page < page_of(end); ++page)
        count += !is_unmapped(page);
    return count;
}

void KernelAllocator::mark_unmapped(size_t page, bool unmapped) {
    if (is_unmapped(page) == unmapped)
        return;
    unmapped_pages_[page / 8] ^= uint8_t(1 << page % 8);
    unmapped ? ++unmapped_count_ : --unmapped_count_;
}

void* KernelAllocator::allocate_small(size_t size_class, Grow grow) {
    const size_t size = SMALLEST_CLASS << size_class;
    FreeBlock*& first = free_blocks_[size_class];

    if (!first) {
        const uintptr_t chunk = take_range(CHUNK_SIZE, CHUNK_SIZE, 0, grow);
        if (!chunk)
            return nullptr;

        chunk_class(chunk) = size_class + 1;
        blocks_in_use(chunk) = 0;
        for (size_t end = CHUNK_SIZE; end > 0; end -= size)
            push_small(size_class, chunk + end - size);
    }

    FreeBlock* block = first;
    unlink_small(size_class, block);
    const uintptr_t chunk = round_down(address_of(block), CHUNK_SIZE);
    ++blocks_in_use(chunk);
    if (spare_chunks_[size_class] == chunk)
        spare_chunks_[size_class] = 0;
    used_bytes_ += size;
    return block;
}

// A chunk whose blocks are all free: the class's spare, or back to the list of ranges.
void KernelAllocator::retire_chunk(size_t size_class, uintptr_t chunk) {
    if (spare_chunks_[size_class] == 0) {
        spare_chunks_[size_class] = chunk;
        return;
    }
    const size_t size = SMALLEST_CLASS << size_class;
    for (uintptr_t block = chunk; block < chunk + CHUNK_SIZE; block += size)
        unlink_small(size_class, static_cast<FreeBlock*>(pointer_to(block)));
    chunk_class(chunk) = 0;
    last_freed_ = give_range(chunk, CHUNK_SIZE);
}

void* KernelAllocator::allocate_large(size_t size, size_t alignment, Grow grow) {
    const size_t total = sizeof(Header) + round_up(std::max<size_t>(size, 1), MIN_ALIGNMENT);
    const uintptr_t start = take_range(total, alignment, sizeof(Header), grow);
    if (!start)
        return nullptr;

    used_bytes_ += total;
    return new (pointer_to(start)) Header{total, SEAL ^ total} + 1;
}

void KernelAllocator::push_small(size_t size_class, uintptr_t block) {
    FreeBlock*& first = free_blocks_[size_class];
    FreeBlock* pushed = new (pointer_to(block)) FreeBlock{first, nullptr};
    if (first)
        first->previous = pushed;
    first = pushed;
}

void KernelAllocator::unlink_small(size_t size_class, FreeBlock* block) {
    (block->previous ? block->previous->next : free_blocks_[size_class]) = block->next;
    if (block->next)
        block->next->previous = block->previous;
}

uintptr_t KernelAllocator::take_range(size_t size, size_t alignment, size_t offset, Grow grow) {
    if (const uintptr_t start = first_fit(size, alignment, offset, grow))
        return start;

    const uintptr_t start = round_up(end_ - free_tail() + offset, alignment) - offset;
    const size_t growth = round_up(start + size - end_, GROWTH_STEP);
    if (growth > capacity() - mapped_bytes() || !grow(end_, growth))
        return 0;

    give_range(end_, growth);
    end_ += growth;
    return first_fit(size, alignment, offset, grow);
}

// Every size is a multiple of 16, so whatever is left over on either side can hold a list node.
uintptr_t KernelAllocator::first_fit(size_t size, size_t alignment, size_t offset, Grow grow) {
    for (FreeRange** link = &free_ranges_; *link; link = &(*link)->next) {
        FreeRange* range = *link;
        const uintptr_t range_end = address_of(range) + range->size;
        const uintptr_t start = round_up(address_of(range) + offset, alignment) - offset;
        const uintptr_t end = start + size;
        if (end > range_end)
            continue;

        // The block, and the node of what remains after it, need their pages.
        const uintptr_t node_end = end < range_end ? end + sizeof(FreeRange) : end;
        if (!map_again(round_down(start, PAGE_SIZE), round_up(node_end, PAGE_SIZE), grow))
            return 0;

        FreeRange* rest = end < range_end ? new (pointer_to(end)) FreeRange{range->next, range_end - end} : range->next;
        if (start > address_of(range))
            *range = {rest, start - address_of(range)};
        else
            *link = rest;
        return start;
    }
    return 0;
}

KernelAllocator::Span KernelAllocator::give_range(uintptr_t start, size_t size) {
    FreeRange* before = nullptr;
    FreeRange* after = free_ranges_;
    while (after && address_of(after) < start) {
        before = after;
        after = after->next;
    }

    if (after && start + size == address_of(after)) {
        size += after->size;
        after = after->next;
    }

    if (before && address_of(before) + before->size == start) {
        *before = {after, before->size + size};
        return {address_of(before), before->size};
    }
    (before ? before->next : free_ranges_) = new (pointer_to(start)) FreeRange{after, size};
    return {start, size};
}

// The size of the free range that touches the end of the region.
size_t KernelAllocator::free_tail() const {
    const FreeRange* last = free_ranges_;
    while (last && last->next)
        last = last->next;
    return last && address_of(last) + last->size == end_ ? last->size : 0;
}

} // namespace memory::heap
