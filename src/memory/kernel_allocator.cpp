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
        if (address % size != 0 || block == free_blocks_[size_class])
            return false;

        push_small(size_class, address);
        used_bytes_ -= size;
        return true;
    }

    Header* header = static_cast<Header*>(block) - 1;
    if (address == base_ || header->seal != (SEAL ^ header->size))
        return false;

    header->seal = 0;
    used_bytes_ -= header->size;
    give_range(address_of(header), header->size);
    return true;
}

void* KernelAllocator::allocate_small(size_t size_class, Grow grow) {
    const size_t size = SMALLEST_CLASS << size_class;
    FreeBlock*& first = free_blocks_[size_class];

    if (!first) {
        const uintptr_t chunk = take_range(CHUNK_SIZE, CHUNK_SIZE, 0, grow);
        if (!chunk)
            return nullptr;

        chunk_class(chunk) = size_class + 1;
        for (size_t end = CHUNK_SIZE; end > 0; end -= size)
            push_small(size_class, chunk + end - size);
    }

    FreeBlock* block = first;
    first = block->next;
    used_bytes_ += size;
    return block;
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
    free_blocks_[size_class] = new (pointer_to(block)) FreeBlock{free_blocks_[size_class]};
}

uintptr_t KernelAllocator::take_range(size_t size, size_t alignment, size_t offset, Grow grow) {
    if (const uintptr_t start = first_fit(size, alignment, offset))
        return start;

    const uintptr_t start = round_up(end_ - free_tail() + offset, alignment) - offset;
    const size_t growth = round_up(start + size - end_, GROWTH_STEP);
    if (growth > capacity() - mapped_bytes() || !grow(end_, growth))
        return 0;

    give_range(end_, growth);
    end_ += growth;
    return first_fit(size, alignment, offset);
}

// Every size is a multiple of 16, so whatever is left over on either side can hold a list node.
uintptr_t KernelAllocator::first_fit(size_t size, size_t alignment, size_t offset) {
    for (FreeRange** link = &free_ranges_; *link; link = &(*link)->next) {
        FreeRange* range = *link;
        const uintptr_t range_end = address_of(range) + range->size;
        const uintptr_t start = round_up(address_of(range) + offset, alignment) - offset;
        const uintptr_t end = start + size;
        if (end > range_end)
            continue;

        FreeRange* rest = end < range_end ? new (pointer_to(end)) FreeRange{range->next, range_end - end} : range->next;
        if (start > address_of(range))
            *range = {rest, start - address_of(range)};
        else
            *link = rest;
        return start;
    }
    return 0;
}

void KernelAllocator::give_range(uintptr_t start, size_t size) {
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

    if (before && address_of(before) + before->size == start)
        *before = {after, before->size + size};
    else
        (before ? before->next : free_ranges_) = new (pointer_to(start)) FreeRange{after, size};
}

// The size of the free range that touches the end of the region.
size_t KernelAllocator::free_tail() const {
    const FreeRange* last = free_ranges_;
    while (last && last->next)
        last = last->next;
    return last && address_of(last) + last->size == end_ ? last->size : 0;
}

} // namespace memory::heap
