// Physical memory, handed out in 4 KiB frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "kernel/initcall.h"
#include "memory/frame_allocator.h"
#include "memory/layout.h"
#include "sync/spin_lock.h"

namespace memory::pmm {

extern sync::SpinLock<std::optional<FrameAllocator>> ALLOCATOR; // empty before `init`

constexpr uint64_t FRAMES_PER_MIB = 256;

struct Usage {
    uint64_t total_frames;
    uint64_t free_frames;
};

// One past the highest physical address that is RAM.
uint64_t end_of_ram();

// Both counts are 0 before `init`.
Usage usage();

// Whether that many frames may go to a program, or to a size that came from outside, and still leave the kernel a
// reserve for the allocations that must not fail.
bool can_spare(uint64_t frames);

// That reserve, on a machine of `total_frames`.
uint64_t kernel_reserve(uint64_t total_frames);

// Each gives a physical address, or nothing when no such memory is left.
std::optional<uint64_t> alloc_frame();
std::optional<uint64_t> alloc_zeroed_frame();
std::optional<uint64_t> alloc_dma_frame();              // zeroed, below 4 GiB
std::optional<uint64_t> alloc_contiguous(size_t count); // not zeroed, between 1 MiB and 4 GiB

void free_frame(uint64_t physical);
void free_contiguous(uint64_t physical, size_t count);

// Takes over the memory that the firmware and the loader used, once no processor runs on it any more.
void reclaim_loader_memory();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace memory::pmm
