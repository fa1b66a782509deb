// The kernel heap behind `new`. Plain `new` panics when memory runs out; `new (std::nothrow)` and `try_allocate` give
// null, and are the way to allocate a size that came from outside.
#pragma once

#include <cstddef>
#include <optional>

#include "kernel/initcall.h"
#include "memory/kernel_allocator.h"
#include "sync/spin_lock.h"

namespace memory::heap {

extern sync::SpinLock<std::optional<KernelAllocator>> ALLOCATOR; // empty before `init`

// Null when the alignment is no power of two, or when the block would eat into the memory kept for plain `new`.
void* try_allocate(size_t size, size_t alignment = KernelAllocator::MIN_ALIGNMENT);
void deallocate(void* block);

// For a processor with nothing else to do: gives back the pages of long free runs once they are due. A free does
// that too, but a machine may fall quiet before one comes.
void give_back_idle_pages();

// How far the heap region is mapped. It only grows, and so do its page tables.
size_t mapped_bytes();

// How much of that has pages: long runs of free pages are given back.
size_t backed_bytes();

size_t used_bytes();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace memory::heap
