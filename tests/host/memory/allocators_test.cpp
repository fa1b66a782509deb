// The frame bitmap and the heap's logic, against simple models.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/mman.h>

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
    std::vector<uint8_t> page_flags = std::vector<uint8_t>(chunk_classes.size());
    std::vector<uint16_t> chunk_counts = std::vector<uint16_t>(chunk_classes.size());
    KernelAllocator heap{reinterpret_cast<uintptr_t>(region), chunk_classes, page_flags, chunk_counts};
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

TEST_F(Heap, SmallBlocksGiveTheirChunksBackOnceAllAreFree) {
    // A moment of many small blocks of every class, such as a burst of system calls leaves, all freed again.
    std::mt19937 random{3};
    std::vector<void*> blocks;
    for (int count = 0; count < 6'000; ++count)
        blocks.push_back(heap.allocate(1 + random() % 1500, 16, grow));
    ASSERT_FALSE(std::ranges::contains(blocks, nullptr));
    const size_t peak = heap.mapped_bytes();
    std::ranges::shuffle(blocks, random);
    for (void* block : blocks)
        ASSERT_TRUE(heap.deallocate(block));
    EXPECT_EQ(heap.used_bytes(), 0u);

    // Nearly all of it serves large blocks without growing: a spare chunk of each class stands between them.
    std::vector<void*> large;
    while (void* block = heap.allocate(60'000, 16, refuse))
        large.push_back(block);
    EXPECT_GE(large.size() * 60'000, peak - 32 * KernelAllocator::CHUNK_SIZE) << peak;
    for (void* block : large)
        ASSERT_TRUE(heap.deallocate(block));

    // A block made and freed at a chunk's edge keeps its chunk.
    std::vector<void*> edge;
    for (size_t count = 0; count < KernelAllocator::CHUNK_SIZE / 64; ++count)
        edge.push_back(heap.allocate(64, 16, grow));
    for (int round = 0; round < 1000; ++round)
        ASSERT_TRUE(heap.deallocate(heap.allocate(64, 16, grow)));
    for (void* block : edge)
        ASSERT_TRUE(heap.deallocate(block));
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

// Over real pages, which the heap maps and gives up as the kernel's does: a touch of a page it gave up is a crash.
class PagedHeap : public testing::Test {
protected:
    static constexpr size_t CAPACITY = 64 << 20;
    static constexpr size_t PAGE = KernelAllocator::PAGE_SIZE;

    static bool map(uintptr_t address, size_t length) {
        return mprotect(reinterpret_cast<void*>(address), length, PROT_READ | PROT_WRITE) == 0;
    }

    static bool refuse(uintptr_t, size_t) { return false; }

    ~PagedHeap() override { munmap(reservation, CAPACITY + KernelAllocator::CHUNK_SIZE); }

    // As the kernel does it once nobody can hold the lock any more: at the free, and at a later call a moment after.
    void release_idle_pages() {
        for (int pass = 0; pass < 2; ++pass, clock_ms += KernelAllocator::RELEASE_DELAY_MS) {
            while (const auto run = heap.take_idle_pages(true, clock_ms)) {
                EXPECT_EQ(run->start % PAGE, 0u);
                // The page that holds the run's node when it comes back: a crash here if it was given up before.
                [[maybe_unused]] const uint8_t first = *reinterpret_cast<volatile uint8_t*>(run->start);
                void* unused = reinterpret_cast<void*>(run->unused_start());
                ASSERT_EQ(madvise(unused, run->unused_length(), MADV_DONTNEED), 0);
                ASSERT_EQ(mprotect(unused, run->unused_length(), PROT_NONE), 0);
                heap.give_back(*run);
            }
        }
    }

    void free(void* block) {
        ASSERT_TRUE(heap.deallocate(block));
        release_idle_pages();
    }

    uint64_t clock_ms = 0;
    void* reservation = mmap(nullptr, CAPACITY + KernelAllocator::CHUNK_SIZE, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    uintptr_t base = (reinterpret_cast<uintptr_t>(reservation) + KernelAllocator::CHUNK_SIZE - 1) &
                     ~uintptr_t{KernelAllocator::CHUNK_SIZE - 1};
    std::vector<uint8_t> chunk_classes = std::vector<uint8_t>(CAPACITY / KernelAllocator::CHUNK_SIZE);
    std::vector<uint8_t> page_flags = std::vector<uint8_t>(chunk_classes.size());
    std::vector<uint16_t> chunk_counts = std::vector<uint16_t>(chunk_classes.size());
    KernelAllocator heap{base, chunk_classes, page_flags, chunk_counts};
};

TEST_F(PagedHeap, ALargeTemporaryBlockGivesItsPagesBack) {
    std::vector<void*> small;
    for (const size_t size : {24, 3000, 9000, 100})
        small.push_back(heap.allocate(size, 16, map));
    const size_t before = heap.backed_bytes();

    // A block behind others, one at the end, and one whose neighbours go later, so that the run grows by merging.
    for (const size_t size : {size_t{40} << 20, size_t{300'000}, size_t{5} << 20}) {
        auto* block = static_cast<uint8_t*>(heap.allocate(size, 16, map));
        auto* after = static_cast<uint8_t*>(heap.allocate(70'000, 16, map));
        std::ranges::fill(std::span{block, size}, 0xA5);
        EXPECT_GE(heap.backed_bytes(), before + size);

        free(block);
        EXPECT_LT(heap.backed_bytes(), before + 70'000 + 2 * PAGE + KernelAllocator::LEAST_RELEASE);
        free(after);
        EXPECT_LT(heap.backed_bytes(), before + 2 * PAGE + KernelAllocator::LEAST_RELEASE);
    }

    // What comes from the pages given up is mapped again, and small blocks still carve their chunks there.
    auto* again = static_cast<uint8_t*>(heap.allocate(30 << 20, 4096, map));
    std::ranges::fill(std::span{again, size_t{30} << 20}, 0x5A);
    std::vector<uint8_t*> many;
    for (int count = 0; count < 2000; ++count) {
        many.push_back(static_cast<uint8_t*>(heap.allocate(1 + count % 5000, 16, map)));
        std::ranges::fill(std::span{many.back(), size_t(1 + count % 5000)}, uint8_t(count));
    }
    for (int count = 0; count < 2000; ++count)
        ASSERT_EQ(std::ranges::count(std::span{many[count], size_t(1 + count % 5000)}, uint8_t(count)),
                  1 + count % 5000);
    free(again);
    for (uint8_t* block : many)
        free(block);
    for (void* block : small)
        free(block);
    EXPECT_EQ(heap.used_bytes(), 0u);
}

TEST_F(PagedHeap, PagesWaitAMomentAndForAProcessorThatCanGiveThemUp) {
    void* first = heap.allocate(8 << 20, 16, map);
    void* second = heap.allocate(100, 16, map);
    const size_t mapped = heap.backed_bytes();

    ASSERT_TRUE(heap.deallocate(first));
    EXPECT_EQ(heap.take_idle_pages(true, clock_ms), std::nullopt);
    EXPECT_EQ(heap.take_idle_pages(true, clock_ms + KernelAllocator::RELEASE_DELAY_MS - 1), std::nullopt);
    clock_ms += 10 * KernelAllocator::RELEASE_DELAY_MS;
    EXPECT_EQ(heap.take_idle_pages(false, clock_ms), std::nullopt);
    EXPECT_EQ(heap.backed_bytes(), mapped);
    EXPECT_TRUE(heap.has_idle_pages());

    free(second);
    EXPECT_LT(heap.backed_bytes(), mapped - (8 << 20) + 2 * KernelAllocator::CHUNK_SIZE);
    EXPECT_FALSE(heap.has_idle_pages());
}

// A block taken from the front of a range whose pages were given up leaves the rest of them unmapped; a block freed
// beyond them makes the range worth giving up again, and its run must begin on a page that is still mapped.
TEST_F(PagedHeap, ARunThatComesBackAfterOthersBeginsOnAPageThatIsStillMapped) {
    void* big = heap.allocate(8 << 20, 16, map);
    void* fence = heap.allocate(5000, 16, map);
    free(big);

    void* front = heap.allocate(5000, 16, map);
    auto* aligned = static_cast<uint8_t*>(heap.allocate(1 << 20, 1 << 20, map));
    ASSERT_NE(aligned, nullptr);
    ASSERT_GT(reinterpret_cast<uintptr_t>(aligned), reinterpret_cast<uintptr_t>(front) + 4 * PAGE);
    std::ranges::fill(std::span{aligned, size_t{1} << 20}, 0x3C);
    const size_t mapped = heap.backed_bytes();
    free(aligned);
    EXPECT_LT(heap.backed_bytes(), mapped - (1 << 20) + 2 * PAGE + KernelAllocator::LEAST_RELEASE);

    // What is left is whole: a block over every page of the range is mapped again.
    auto* again = static_cast<uint8_t*>(heap.allocate(7 << 20, 16, map));
    ASSERT_NE(again, nullptr);
    std::ranges::fill(std::span{again, size_t{7} << 20}, 0x5A);
    free(again);
    free(front);
    free(fence);
    EXPECT_EQ(heap.used_bytes(), 0u);
}

TEST_F(PagedHeap, AFailedRemappingRefusesTheBlockAndKeepsTheHeapWhole) {
    void* block = heap.allocate(4 << 20, 16, map);
    void* fence = heap.allocate(100, 16, map);
    free(block);

    EXPECT_EQ(heap.allocate(1 << 20, 16, refuse), nullptr);
    auto* retry = static_cast<uint8_t*>(heap.allocate(1 << 20, 16, map));
    ASSERT_NE(retry, nullptr);
    std::ranges::fill(std::span{retry, size_t{1} << 20}, 1);
    free(retry);
    free(fence);
    EXPECT_EQ(heap.used_bytes(), 0u);
}

} // namespace
