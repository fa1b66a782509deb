#include "user/src/heap.h"

#include <bit>

#include "base/math.h"
#include "user/src/sys.h"

namespace kovra::heap {
namespace {

constexpr size_t SMALLEST_BLOCK = 16;
constexpr size_t LARGEST_BLOCK = 4096;
constexpr size_t CHUNK_SIZE = 32 * base::KIB;
constexpr size_t LEAST_GROWTH = 256 * base::KIB;
constexpr size_t PAGE_SIZE = 4096;

// No sum of two sizes below this can overflow.
constexpr size_t ABSURD_SIZE = size_t{1} << 48;

bool is_small(size_t size, size_t align) {
    return std::max(size, align) <= LARGEST_BLOCK;
}

size_t class_of(size_t size, size_t align) {
    return std::bit_width(std::max({size, align, SMALLEST_BLOCK}) - 1) - std::countr_zero(SMALLEST_BLOCK);
}

// With every size and address a multiple of 16, any gap that is left has room for a region's header.
size_t large_size(size_t size) {
    return base::align_up(std::max(size, size_t{1}), Heap::LEAST_ALIGNMENT);
}

uintptr_t address_of(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

} // namespace

constinit Heap HEAP;

void* Heap::alloc(size_t size, size_t align) {
    if (!is_small(size, align))
        return std::max(size, align) < ABSURD_SIZE ? alloc_large(large_size(size), align) : nullptr;

    const size_t size_class = class_of(size, align);
    if (!classes_[size_class] && !refill(size_class))
        return nullptr;
    return std::exchange(classes_[size_class], classes_[size_class]->next);
}

void* Heap::alloc_zeroed(size_t size, size_t align) {
    void* block = alloc(size, align);
    return block ? __builtin_memset(block, 0, size) : nullptr;
}

void Heap::dealloc(void* block, size_t size, size_t align) {
    if (is_small(size, align))
        push(class_of(size, align), block);
    else
        insert(address_of(block), large_size(size));
}

void* Heap::realloc(void* block, size_t size, size_t align, size_t new_size) {
    if (is_small(size, align) && is_small(new_size, align) && class_of(size, align) == class_of(new_size, align))
        return block;

    void* moved = alloc(new_size, align);
    if (moved) {
        __builtin_memcpy(moved, block, std::min(size, new_size));
        dealloc(block, size, align);
    }
    return moved;
}

[[gnu::noinline]] bool Heap::refill(size_t size_class) {
    const size_t block_size = SMALLEST_BLOCK << size_class;
    auto* chunk = static_cast<uint8_t*>(alloc_large(CHUNK_SIZE, block_size));
    for (size_t end = CHUNK_SIZE; chunk && end > 0; end -= block_size)
        push(size_class, chunk + end - block_size);
    return chunk != nullptr;
}

void Heap::push(size_t size_class, void* block) {
    classes_[size_class] = new (block) FreeBlock{classes_[size_class]};
}

void* Heap::alloc_large(size_t size, size_t align) {
    if (void* block = take(size, align))
        return block;

    const size_t length = std::max(LEAST_GROWTH, base::align_up(size + align, PAGE_SIZE));
    const auto mapping = sys::call(sys::Call::Mmap, length);
    if (!mapping)
        return nullptr;
    insert(*mapping, length);
    return take(size, align);
}

void* Heap::take(size_t size, size_t align) {
    for (Region** link = &regions_; *link; link = &(*link)->next) {
        const uintptr_t region_start = address_of(*link);
        const uintptr_t region_end = region_start + (*link)->size;
        const uintptr_t start = (region_start + align - 1) & -align;
        if (start + size > region_end)
            continue;

        *link = (*link)->next;
        if (start > region_start)
            insert(region_start, start - region_start);
        if (start + size < region_end)
            insert(start + size, region_end - (start + size));
        return reinterpret_cast<void*>(start);
    }
    return nullptr;
}

void Heap::insert(uintptr_t start, size_t size) {
    Region* before = nullptr;
    Region** link = &regions_;
    for (; *link && address_of(*link) < start; link = &before->next)
        before = *link;
    *link = new (reinterpret_cast<void*>(start)) Region{size, *link};

    const auto absorb_next = [](Region* region) {
        if (region && address_of(region) + region->size == address_of(region->next))
            *region = {region->size + region->next->size, region->next->next};
    };
    absorb_next(*link);
    absorb_next(before);
}

} // namespace kovra::heap
