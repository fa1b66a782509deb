// The kernel heap behind its lock, and the `new` and `delete` operators.
#include "memory/heap.h"

#include <bit>
#include <cstring>
#include <new>

#include "arch/x86_64/interrupts.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/smp.h"
#include "base/panic.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "memory/stack.h"

namespace memory::heap {

constinit sync::SpinLock<std::optional<KernelAllocator>> ALLOCATOR;

namespace {

bool grow(uintptr_t address, size_t length) {
    return paging::map_fresh_pages(address, length);
}

bool grow_above_reserve(uintptr_t address, size_t length) {
    return pmm::can_spare(length / PAGE_SIZE) && grow(address, length);
}

void* allocate(size_t size, size_t alignment, KernelAllocator::Grow growth) {
    const auto allocator = ALLOCATOR.lock();
    return *allocator ? (*allocator)->allocate(size, alignment, growth) : nullptr;
}

// With interrupts off this processor could not answer the others while they flush, nor they it. Each run goes back
// before the next is asked for, so that its neighbours join it.
void release(KernelAllocator::IdleRun run) {
    for (std::optional<KernelAllocator::IdleRun> next = run; next;) {
        paging::free_pages(paging::KERNEL_ROOT, next->unused_start(), next->unused_length());
        if (!arch::x86_64::smp::flush_tlb_others())
            return;

        auto allocator = ALLOCATOR.lock();
        (*allocator)->give_back(*next);
        next = (*allocator)->take_idle_pages(true, arch::x86_64::pit::uptime_ms());
    }
}

void* allocate_or_panic(size_t size, size_t alignment = KernelAllocator::MIN_ALIGNMENT) {
    void* block = allocate(size, alignment, grow);
    if (!block)
        base::panic("memory allocation of {} bytes failed", size);
    return block;
}

} // namespace

void* try_allocate(size_t size, size_t alignment) {
    return std::has_single_bit(alignment) ? allocate(size, alignment, grow_above_reserve) : nullptr;
}

void deallocate(void* block) {
    if (!block)
        return;

    const bool may_release = arch::x86_64::interrupts::enabled();
    auto allocator = ALLOCATOR.lock();
    const bool accepted = (*allocator)->deallocate(block);
    const auto idle =
        accepted ? (*allocator)->take_idle_pages(may_release, arch::x86_64::pit::uptime_ms()) : std::nullopt;
    allocator.unlock();

    if (!accepted)
        base::panic("{} was freed but is no heap block", block);
    if (idle)
        release(*idle);
}

size_t mapped_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::mapped_bytes).value_or(0);
}

size_t region_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::region_bytes).value_or(0);
}

size_t used_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::used_bytes).value_or(0);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    // The heap cannot outgrow the machine's memory, which bounds its table of chunks. A bit for each page follows.
    static_assert(KernelAllocator::CHUNK_SIZE / PAGE_SIZE == 8);
    const size_t chunks = std::min(pmm::end_of_ram(), HEAP_END - HEAP_BASE) / KernelAllocator::CHUNK_SIZE;
    const auto table = pmm::alloc_contiguous(pages_for(2 * chunks));
    if (!table || !KernelStack::prepare_window())
        return std::unexpected("out of memory");

    std::memset(direct_map(*table), 0, 2 * chunks);
    ALLOCATOR.lock()->emplace(HEAP_BASE, std::span{direct_map(*table), chunks},
                              std::span{direct_map(*table) + chunks, chunks});

    detail.write("at {:#x}, grows on demand", HEAP_BASE);
    return {};
}

} // namespace memory::heap

using memory::heap::allocate_or_panic;
using memory::heap::deallocate;
using memory::heap::try_allocate;

// clang-format off
void* operator new(size_t size) { return allocate_or_panic(size); }
void* operator new[](size_t size) { return allocate_or_panic(size); }
void* operator new(size_t size, std::align_val_t alignment) { return allocate_or_panic(size, size_t(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocate_or_panic(size, size_t(alignment)); }

void* operator new(size_t size, const std::nothrow_t&) noexcept { return try_allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return try_allocate(size); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate(size, size_t(alignment));
}

void operator delete(void* block) noexcept { deallocate(block); }
void operator delete[](void* block) noexcept { deallocate(block); }
void operator delete(void* block, size_t) noexcept { deallocate(block); }
void operator delete[](void* block, size_t) noexcept { deallocate(block); }
void operator delete(void* block, std::align_val_t) noexcept { deallocate(block); }
void operator delete[](void* block, std::align_val_t) noexcept { deallocate(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { deallocate(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { deallocate(block); }
// clang-format on
