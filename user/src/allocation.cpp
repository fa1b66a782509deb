// Routes `new` and `delete` to the heap. The forms of `delete` without a size are left undefined on purpose: the heap
// could not serve them, and this way the linker says so. As the standard has it, a failed `new` calls the handler that
// the program has set, which may free memory, and tries again; without one it panics.
#include <new>
#include <utility>

#include "base/panic.h"
#include "user/src/heap.h"

using kovra::heap::HEAP;
using kovra::heap::Heap;

namespace {

constinit std::new_handler handler_of_program = nullptr; // a program has one thread

} // namespace

std::new_handler std::set_new_handler(std::new_handler handler) noexcept {
    return std::exchange(handler_of_program, handler);
}

std::new_handler std::get_new_handler() noexcept {
    return handler_of_program;
}

void* operator new(size_t size, std::align_val_t align) {
    void* block;
    while (!(block = HEAP.alloc(size, static_cast<size_t>(align)))) [[unlikely]] {
        if (!handler_of_program)
            base::panic("memory allocation of {} bytes failed", size);
        handler_of_program();
    }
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
