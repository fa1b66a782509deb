#include <gtest/gtest.h>
#include <random>

#include "base/buffer.h"
#include "base/math.h"
#include "user/host/host.h"
#include "user/src/heap.h"

namespace kovra {
namespace {

// Hands out ascending, adjacent mappings as the kernel does, until its arena is used up.
class UserHeap : public testing::Test {
protected:
    UserHeap() {
        host::INTERCEPT = [this](sys::Call, const sys::Words& words) -> int64_t {
            if (words[0] > arena.size() - mapped)
                return std::to_underlying(Errno::NoMemory);
            return reinterpret_cast<int64_t>(arena.data() + std::exchange(mapped, mapped + words[0]));
        };
    }

    ~UserHeap() override { host::INTERCEPT = nullptr; }

    base::Buffer<> arena = *base::Buffer<>::create(32 * base::MIB);
    size_t mapped = 0;
    heap::Heap heap;
};

TEST_F(UserHeap, BlocksAreAlignedAndNeverOverlap) {
    struct Block {
        uint8_t* start = nullptr;
        size_t size = 0;
        size_t align = 1;
    };
    std::array<Block, 200> blocks;
    std::mt19937 random{1};

    for (int round = 0; round < 20'000; ++round) {
        const uint8_t mark = random() % blocks.size();
        Block& block = blocks[mark];
        const size_t size = random() % (random() % 4 == 0 ? 50'000 : 300);
        if (block.start && random() % 2) {
            block.start = static_cast<uint8_t*>(heap.realloc(block.start, block.size, block.align, size));
            block.size = std::min(block.size, size);
            ASSERT_EQ(std::count(block.start, block.start + block.size, mark), block.size);
        } else {
            ASSERT_EQ(std::count(block.start, block.start + block.size, mark), block.size);
            if (block.start)
                heap.dealloc(block.start, block.size, block.align);
            block.align = size_t{1} << random() % 14;
            block.start = static_cast<uint8_t*>(heap.alloc_zeroed(size, block.align));
            ASSERT_EQ(std::count(block.start, block.start + size, 0), size);
        }
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block.start) % std::max<size_t>(block.align, 16), 0u);
        std::fill_n(block.start, block.size = size, mark);
    }
}

TEST_F(UserHeap, FreedNeighboursMergeAndExhaustionIsNull) {
    constexpr size_t PIECE = 8 * base::MIB;
    void* pieces[] = {heap.alloc(PIECE, 8), heap.alloc(PIECE, 8), heap.alloc(PIECE, 8)};
    EXPECT_EQ(heap.alloc(3 * PIECE, 8), nullptr);
    EXPECT_EQ(heap.alloc(SIZE_MAX - 3, 8), nullptr);

    for (const int index : {0, 2, 1})
        heap.dealloc(pieces[index], PIECE, 8);
    EXPECT_EQ(heap.alloc(3 * PIECE, 8), pieces[0]);
}

} // namespace
} // namespace kovra
