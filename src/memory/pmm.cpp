// Physical memory: the frame bitmap behind its lock, filled from the loader's memory map.
#include "memory/pmm.h"

#include <algorithm>
#include <cstring>

#include "base/panic.h"
#include "boot/boot.h"

namespace memory {

constinit uint64_t HHDM_OFFSET = 0;

namespace pmm {

constinit sync::SpinLock<std::optional<FrameAllocator>> ALLOCATOR;

namespace {

constexpr uint64_t MIB = 1024 * 1024;
constexpr uint64_t FIRST_FRAME = MIB / PAGE_SIZE; // firmware is known to scribble on the first megabyte
constexpr uint64_t END_OF_DMA_FRAMES = 4096 * MIB / PAGE_SIZE;

struct Frames {
    uint64_t first;
    uint64_t end;

    static Frames covering(uint64_t start, uint64_t end) { return {start / PAGE_SIZE, pages_for(end)}; }
    static Frames of(const boot::MemoryRegion& region) {
        return {std::max(region.base / PAGE_SIZE, FIRST_FRAME), region.end / PAGE_SIZE};
    }
};

void add_regions(FrameAllocator& allocator, boot::MemoryKind kind, Frames kept) {
    for (const boot::MemoryRegion& region : boot::memory_map()) {
        if (region.kind != kind)
            continue;
        const Frames frames = Frames::of(region);
        allocator.add(frames.first, std::min(frames.end, kept.first));
        allocator.add(std::max(frames.first, kept.end), frames.end);
    }
}

std::optional<Frames> find_room(uint64_t count) {
    for (const boot::MemoryRegion& region : boot::memory_map()) {
        const Frames frames = Frames::of(region);
        if (region.kind == boot::MemoryKind::Usable && frames.first + count <= frames.end)
            return Frames{frames.first, frames.first + count};
    }
    return std::nullopt;
}

uint64_t address_of(uint64_t frame) {
    return frame * PAGE_SIZE;
}

uint64_t zeroed(uint64_t physical) {
    std::memset(direct_map(physical), 0, PAGE_SIZE);
    return physical;
}

} // namespace

uint64_t end_of_ram() {
    uint64_t end = 0;
    for (const boot::MemoryRegion& region : boot::memory_map()) {
        if (region.kind != boot::MemoryKind::Framebuffer)
            end = std::max(end, region.end);
    }
    return end;
}

Usage usage() {
    const auto allocator = ALLOCATOR.lock();
    return *allocator ? Usage{(*allocator)->total_frames(), (*allocator)->free_frames()} : Usage{};
}

uint64_t kernel_reserve(uint64_t total_frames) {
    return std::min(total_frames / 8, 64 * MIB / PAGE_SIZE);
}

bool can_spare(uint64_t frames) {
    const auto [total_frames, free_frames] = usage();
    const uint64_t reserve = kernel_reserve(total_frames);
    return free_frames >= reserve && frames <= free_frames - reserve;
}

std::optional<uint64_t> alloc_frame() {
    return ALLOCATOR.lock()->and_then(&FrameAllocator::allocate).transform(address_of);
}

std::optional<uint64_t> alloc_zeroed_frame() {
    return alloc_frame().transform(zeroed);
}

std::optional<uint64_t> alloc_dma_frame() {
    return alloc_contiguous(1).transform(zeroed);
}

std::optional<uint64_t> alloc_contiguous(size_t count) {
    const auto allocator = ALLOCATOR.lock();
    if (!*allocator)
        return std::nullopt;
    return (*allocator)->allocate_run(count, FIRST_FRAME, END_OF_DMA_FRAMES).transform(address_of);
}

void free_frame(uint64_t physical) {
    const bool was_allocated = (*ALLOCATOR.lock())->release(physical / PAGE_SIZE);
    if (!was_allocated)
        base::panic("frame {:#x} was freed twice", physical);
}

void free_contiguous(uint64_t physical, size_t count) {
    for (size_t index = 0; index < count; ++index)
        free_frame(physical + index * PAGE_SIZE);
}

void reclaim_loader_memory() {
    // Calling the firmware to reset the machine needs its memory map.
    Frames kept{};
    if (boot::EFI_MEMMAP) {
        const uint64_t start = boot::EFI_MEMMAP->address - HHDM_OFFSET;
        kept = Frames::covering(start, start + boot::EFI_MEMMAP->size);
    }
    add_regions(**ALLOCATOR.lock(), boot::MemoryKind::LoaderReclaimable, kept);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const size_t words = FrameAllocator::words_for(end_of_ram() / PAGE_SIZE);
    const auto bitmap = find_room(pages_for(words * sizeof(uint64_t)));
    if (!bitmap)
        return std::unexpected("no usable memory");

    FrameAllocator allocator{{direct_map<uint64_t>(address_of(bitmap->first)), words}};
    add_regions(allocator, boot::MemoryKind::Usable, *bitmap);
    *ALLOCATOR.lock() = allocator;

    detail.write("{} MiB usable", allocator.total_frames() * PAGE_SIZE / MIB);
    return {};
}

} // namespace pmm
} // namespace memory
