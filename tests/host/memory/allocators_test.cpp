// The frame bitmap and the heap's logic, against simple models.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>

#include "memory/frame_allocator.h"
#include "memory/kernel_allocator.h"

namespace {

using memory::FrameAllocator;
using memory::heap::KernelAllocator;

TEST(FrameAllocator, HandsOutExactlyWhatItWasGiven) {
    std::vector<uint64_t> bitmap(FrameAllocator::words_for(400), UINT64_MAX);
    FrameAllocator frames{bitmap};
    std::set<uint64_t> given;
    for (const auto [first, end] : {std::pair{3, 5}, {60, 192}, {192, 256}, {300, 300}, {399, 400}}) {
        frames.add(first, end);
        for (int frame = first; frame < end; ++frame)
            given.insert(frame);
    }
    EXPECT_EQ(frames.total_frames(), given.size());

    std::set<uint64_t> received;
    while (const auto frame = frames.allocate())
        EXPECT_TRUE(received.insert(*frame).second);
    EXPECT_EQ(received, given);
    EXPECT_EQ(frames.free_frames(), 0u);

    EXPECT_TRUE(frames.release(399));
    EXPECT_FALSE(frames.release(399));
    EXPECT_FALSE(frames.release(100'000));
    EXPECT_EQ(frames.allocate(), 399u);
}

TEST(FrameAllocator, RunsAreFirstFitWithinTheirLimits) {
    std::vector<uint64_t> bitmap(FrameAllocator::words_for(256));
    FrameAllocator frames{bitmap};
    frames.add(0, 12);
    frames.add(60, 70);
    frames.add(100, 256);

    EXPECT_EQ(frames.allocate_run(8, 10, 200), 60u);
    EXPECT_EQ(frames.allocate_run(2, 10, 200), 10u);
    EXPECT_EQ(frames.allocate_run(101, 10, 200), std::nullopt);
    EXPECT_EQ(frames.allocate_run(100, 10, 200), 100u);
    EXPECT_EQ(frames.allocate_run(0, 10, 200), std::nullopt);
}

class Heap : public testing::Test {
protected:
    static constexpr size_t CAPACITY = 16 << 20;

    static bool grow(uintptr_t, size_t) { return true; }
    static bool refuse(uintptr_t, size_t) { return false; }

    ~Heap() override { std::free(region); }

    uint8_t* region = static_cast<uint8_t*>(std::aligned_alloc(KernelAllocator::CHUNK_SIZE, CAPACITY));
    std::vector<uint8_t> chunk_classes = std::vector<uint8_t>(CAPACITY / KernelAllocator::CHUNK_SIZE);
    KernelAllocator heap{reinterpret_cast<uintptr_t>(region), chunk_classes};
};

TEST_F(Heap, BlocksAreAlignedInsideTheRegionAndKeepTheirBytes) {
    std::mt19937 random{1};
    std::array<std::span<uint8_t>, 200> blocks;

    for (int round = 0; round < 20'000; ++round) {
        const size_t index = random() % blocks.size();
        if (blocks[index].data()) {
            ASSERT_EQ(std::ranges::count(blocks[index], index), std::ssize(blocks[index]));
            ASSERT_TRUE(heap.deallocate(blocks[index].data()));
        }

        const size_t size = random() % (1 << random() % 17);
        const size_t alignment = 1 << random() % 15;
        auto* block = static_cast<uint8_t*>(heap.allocate(size, alignment, grow));
        ASSERT_TRUE(block >= region && block + size <= region + heap.mapped_bytes());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);

        blocks[index] = {block, size};
        std::ranges::fill(blocks[index], index);
    }

    for (const auto block : blocks)
        EXPECT_TRUE(heap.deallocate(block.data()));
    EXPECT_EQ(heap.used_bytes(), 0u);
}

TEST_F(Heap, FreedNeighboursMergeAndAFreeTailIsExtended) {
    std::vector<void*> blocks;
    for (int count = 0; count < 100; ++count)
        blocks.push_back(heap.allocate(10'000, 16, grow));
    std::ranges::shuffle(blocks, std::mt19937{2});
    for (void* block : blocks)
        ASSERT_TRUE(heap.deallocate(block));

    EXPECT_TRUE(heap.deallocate(heap.allocate(1'000'000, 16, refuse)));
    EXPECT_NE(heap.allocate(CAPACITY - 16, 16, grow), nullptr);
}

TEST_F(Heap, RefusesWhatItCannotDo) {
    EXPECT_EQ(heap.allocate(16, 16, refuse), nullptr);
    EXPECT_EQ(heap.allocate(CAPACITY, 16, grow), nullptr);
    EXPECT_EQ(heap.allocate(SIZE_MAX, 16, grow), nullptr);
    EXPECT_EQ(heap.mapped_bytes(), 0u);

    for (const size_t size : {100, 10'000}) {
        auto* block = static_cast<uint8_t*>(heap.allocate(size, 16, grow));
        EXPECT_FALSE(heap.deallocate(block + 32));
        EXPECT_TRUE(heap.deallocate(block));
        EXPECT_FALSE(heap.deallocate(block));
    }
}

} // namespace
