// The cache that the volumes share: the budget beyond their own capacities, and what goes first.
#include <gtest/gtest.h>

#include "fs/block_cache.h"
#include "tests/support/memory_disk.h"

namespace {

using fs::BlockCache;
using fs::SHARED_CACHE;

constexpr size_t BLOCK = 1024;
constexpr size_t OWN = 4;
constexpr size_t COST = BLOCK + 128; // with the cache's bookkeeping

struct Counting final : fs::Device {
    uint64_t sectors() const override { return 1024 * BLOCK / fs::SECTOR_SIZE; }
    bool read(uint64_t, std::span<uint8_t> buffer) override {
        ++reads;
        std::ranges::fill(buffer, 7);
        return true;
    }
    bool write(uint64_t, std::span<const uint8_t>) override { return true; }

    size_t reads = 0;
};

bool SHORT = false;

class SharedBudget : public testing::Test {
protected:
    SharedBudget() {
        SHARED_CACHE.budget_bytes = 16 * COST;
        SHARED_CACHE.memory_is_short = [] { return SHORT; };
    }
    ~SharedBudget() override {
        SHARED_CACHE.budget_bytes = 0;
        SHARED_CACHE.memory_is_short = nullptr;
        SHORT = false;
    }

    // How many of the blocks read a second time came from the disk again.
    static size_t read_again(BlockCache& cache, Counting& disk, uint64_t first, uint64_t count) {
        for (uint64_t block = first; block < first + count; ++block)
            EXPECT_TRUE(cache.read(block));
        const size_t before = disk.reads;
        for (uint64_t block = first; block < first + count; ++block)
            EXPECT_TRUE(cache.read(block));
        return disk.reads - before;
    }

    std::shared_ptr<Counting> disk = std::make_shared<Counting>();
    BlockCache::Shape shape{.block_size = BLOCK, .block_count = 1024, .capacity = OWN, .read_ahead = 1};
};

TEST_F(SharedBudget, CachesGrowIntoItTogetherAndGiveItBack) {
    {
        BlockCache first(disk, shape);
        BlockCache second(disk, shape);
        EXPECT_EQ(read_again(first, *disk, 0, OWN + 10), 0u);
        EXPECT_EQ(SHARED_CACHE.held_bytes, 10 * COST);

        // The other cache finds only what is left of the budget, beyond its own few.
        EXPECT_EQ(read_again(second, *disk, 0, OWN + 6), 0u);
        EXPECT_EQ(SHARED_CACHE.held_bytes, 16 * COST);
        EXPECT_GT(read_again(second, *disk, 100, OWN + 10), 0u);
        EXPECT_LE(SHARED_CACHE.held_bytes, 16 * COST);

        BlockCache moved = std::move(first);
        EXPECT_LE(SHARED_CACHE.held_bytes, 16 * COST);
    }
    EXPECT_EQ(SHARED_CACHE.held_bytes, 0u);
    EXPECT_EQ(SHARED_CACHE.total_bytes, 0u);
}

TEST_F(SharedBudget, WhileMemoryIsShortACacheKeepsOnlyItsOwn) {
    BlockCache cache(disk, shape);
    EXPECT_EQ(read_again(cache, *disk, 0, OWN + 10), 0u);
    SHORT = true;
    EXPECT_TRUE(cache.read(500)); // the next miss gives back all that lay beyond its own
    EXPECT_EQ(SHARED_CACHE.held_bytes, 0u);
    EXPECT_EQ(SHARED_CACHE.total_bytes, OWN * COST);
    EXPECT_EQ(read_again(cache, *disk, 0, OWN), 0u);
    EXPECT_GT(read_again(cache, *disk, 0, OWN + 1), 0u);
}

TEST_F(SharedBudget, WithoutOneACacheKeepsItsCapacity) {
    SHARED_CACHE.budget_bytes = 0;
    BlockCache cache(disk, shape);
    EXPECT_EQ(read_again(cache, *disk, 0, OWN), 0u);
    EXPECT_EQ(read_again(cache, *disk, 0, OWN + 1), OWN + 1);
    EXPECT_EQ(SHARED_CACHE.held_bytes, 0u);
}

// Writing or reading many small files in pieces must not push out the blocks that describe them.
TEST_F(SharedBudget, FileContentsInPiecesGiveWayToMetadata) {
    SHARED_CACHE.budget_bytes = 0;
    BlockCache cache(disk, shape);
    EXPECT_EQ(read_again(cache, *disk, 0, OWN - 1), 0u);

    const std::vector<uint8_t> piece(BLOCK / 4, 1);
    std::vector<uint8_t> back(BLOCK / 4);
    for (uint64_t block = 100; block < 100 + 4 * OWN; ++block) {
        EXPECT_TRUE(cache.transact([&] { return cache.write_data(block * BLOCK, piece); }));
        EXPECT_TRUE(cache.read_data((block + 100) * BLOCK, back));
    }
    const size_t before = disk->reads;
    for (uint64_t block = 0; block < OWN - 1; ++block)
        EXPECT_TRUE(cache.read(block));
    EXPECT_EQ(disk->reads, before);
}

} // namespace
