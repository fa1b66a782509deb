// Routes `new` and `delete` to the heap. The forms of `delete` without a size are left undefined on purpose: the heap
// could not serve them, and this way the linker says so.
#include <new>

#include "base/panic.h"
#include "user/src/heap.h"

using kovra::heap::HEAP;
using kovra::heap::Heap;

void* operator new(size_t size, std::align_val_t align) {
    void* block = HEAP.alloc(size, static_cast<size_t>(align));
    if (!block) [[unlikely]]
        base::panic("memory allocation of {} bytes failed", size);
    return block;
}

void* operator new(size_t size) {
    return operator new(size, std::align_val_t{Heap::LEAST_ALIGNMENT});
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return HEAP.alloc(size, Heap::LEAST_ALIGNMENT);
}

void operator delete(void* block, size_t size, std::align_val_t align) noexcept {
    if (block)
        HEAP.dealloc(block, size, static_cast<size_t>(align));
}

void operator delete(void* block, size_t size) noexcept {
    operator delete(block, size, std::align_val_t{Heap::LEAST_ALIGNMENT});
}
