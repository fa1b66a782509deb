// The kernel heap behind its lock, and the `new` and `delete` operators.
#include "memory/heap.h"

#include <atomic>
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

// Whether a free has left pages that are to be given back once they have been idle for a moment.
constinit std::atomic<bool> IDLE_PAGES_WAIT{false};

std::optional<KernelAllocator::IdleRun> take_idle_pages(KernelAllocator& allocator, bool now) {
    const auto run = allocator.take_idle_pages(now, arch::x86_64::pit::uptime_ms());
    IDLE_PAGES_WAIT.store(allocator.has_idle_pages(), std::memory_order_relaxed);
    return run;
}

// With interrupts off this processor could not answer the others while they flush, nor they it. Each run goes back
// before the next is asked for, so that its neighbours join it.
void release(std::optional<KernelAllocator::IdleRun> run) {
    while (run) {
        paging::free_pages(paging::KERNEL_ROOT, run->unused_start(), run->unused_length());
        if (!arch::x86_64::smp::flush_tlb_others())
            return;

        auto allocator = ALLOCATOR.lock();
        (*allocator)->give_back(*run);
        run = take_idle_pages(**allocator, true);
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
    const auto idle = accepted ? take_idle_pages(**allocator, may_release) : std::nullopt;
    allocator.unlock();

    if (!accepted)
        base::panic("{} was freed but is no heap block", block);
    release(idle);
}

void give_back_idle_pages() {
    if (!IDLE_PAGES_WAIT.load(std::memory_order_relaxed) || !arch::x86_64::interrupts::enabled())
        return;

    auto allocator = ALLOCATOR.lock();
    const auto idle = *allocator ? take_idle_pages(**allocator, true) : std::nullopt;
    allocator.unlock();
    release(idle);
}

size_t mapped_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::mapped_bytes).value_or(0);
}

size_t backed_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::backed_bytes).value_or(0);
}

size_t used_bytes() {
    return ALLOCATOR.lock()->transform(&KernelAllocator::used_bytes).value_or(0);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    // The heap cannot outgrow the machine's memory, which bounds its table of chunks. A bit for each page follows,
    // then a count of each chunk's blocks in use.
    static_assert(KernelAllocator::CHUNK_SIZE / PAGE_SIZE == 8);
    const size_t chunks = std::min(pmm::end_of_ram(), HEAP_END - HEAP_BASE) / KernelAllocator::CHUNK_SIZE;
    const auto table = pmm::alloc_contiguous(pages_for(4 * chunks));
    if (!table || !KernelStack::prepare_window())
        return std::unexpected("out of memory");

    uint8_t* const bytes = direct_map(*table);
    std::memset(bytes, 0, 4 * chunks);
    ALLOCATOR.lock()->emplace(HEAP_BASE, std::span{bytes, chunks}, std::span{bytes + chunks, chunks},
                              std::span{reinterpret_cast<uint16_t*>(bytes + 2 * chunks), chunks});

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
