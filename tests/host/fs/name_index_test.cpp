// The indexes of a volume's directories: found by hash, kept by memory.
#include <gtest/gtest.h>
#include <map>
#include <random>

#include "fs/name_index.h"

namespace fs_test {
namespace {

void fill(fs::DirectoryIndex& index, uint32_t names) {
    for (uint32_t place = 0; place < names; ++place)
        index.names.add(fs::PlaceTable::hash(std::to_string(place)), place);
}

// A thousand folders in turn keep their indexes while they fit: no count of folders makes one go.
TEST(NameIndexes, FoldersInTurnKeepTheirIndexesWhileTheyFit) {
    fs::NameIndexes indexes;
    for (uint64_t folder = 0; folder < 1'000; ++folder)
        fill(indexes.start(folder), 500);
    for (int round = 0; round < 2; ++round) {
        for (uint64_t folder = 0; folder < 1'000; ++folder) {
            const fs::DirectoryIndex* index = indexes.find(folder);
            ASSERT_TRUE(index) << folder;
            EXPECT_EQ(index->directory, folder);
            EXPECT_EQ(index->names.size(), 500u);
        }
    }
    EXPECT_EQ(indexes.count(), 1'000u);
    EXPECT_LE(indexes.bytes(), fs::NameIndexes::DEFAULT_BUDGET);
}

// Past the budget the least recently used go, and what an index grew by after it was handed out is counted too.
TEST(NameIndexes, TheLeastRecentlyUsedGoPastTheBudget) {
    constexpr size_t BUDGET = 256 << 10;
    fs::NameIndexes indexes{BUDGET};
    for (uint64_t folder = 0; folder < 200; ++folder) {
        fill(indexes.start(folder), 300);
        ASSERT_TRUE(indexes.find(0)) << "the folder used at every step stays";
        EXPECT_LE(indexes.bytes(), BUDGET + 64 * 1024) << folder; // at most the one grown since it was counted
    }
    EXPECT_LT(indexes.count(), 200u);
    EXPECT_TRUE(indexes.find(199));
    EXPECT_FALSE(indexes.find(1));
    // One index larger than the whole budget is kept while it is in use, alone.
    fill(indexes.start(7'000), 40'000);
    EXPECT_TRUE(indexes.find(7'000));
    EXPECT_EQ(indexes.count(), 1u);
}

// A stranger who reads more folders than the budget holds, before and after another user comes, pushes out none of
// the indexes that a user keeps within his floor, nor the system's within its reserve: he gives up his own.
TEST(NameIndexes, OneUsersReadingOfThousandsOfFoldersLeavesTheIndexesOfOthers) {
    fs::NameIndexes indexes;
    constexpr uint32_t SEVEN = 7, NINE = 9, STRANGER = 4242;
    constexpr uint64_t FOLDERS = 100;
    const auto read = [&](uint32_t owner, uint64_t first, uint64_t count) {
        indexes.work_for(owner);
        for (uint64_t folder = first; folder < first + count; ++folder) {
            if (!indexes.find(folder))
                fill(indexes.start(folder), 300);
        }
    };
    const auto kept = [&](uint32_t owner, uint64_t first) {
        indexes.work_for(owner);
        size_t found = 0;
        for (uint64_t folder = first; folder < first + FOLDERS; ++folder)
            found += indexes.find(folder) != nullptr;
        return found;
    };
    read(fs::CacheShares::SYSTEM, 0, 2 * FOLDERS);
    read(SEVEN, 1'000, FOLDERS);
    read(STRANGER, 100'000, 6'000);
    EXPECT_EQ(kept(SEVEN, 1'000), FOLDERS);
    EXPECT_EQ(kept(fs::CacheShares::SYSTEM, 0) + kept(fs::CacheShares::SYSTEM, FOLDERS), 2 * FOLDERS);

    // One who comes to the full budget takes his floor from the stranger's part, and keeps it.
    read(NINE, 2'000, FOLDERS);
    read(STRANGER, 200'000, 6'000);
    EXPECT_EQ(kept(NINE, 2'000), FOLDERS);
    EXPECT_EQ(kept(SEVEN, 1'000), FOLDERS);
    indexes.work_for(STRANGER);
    EXPECT_GT(indexes.bytes_of_asker(), fs::NameIndexes::DEFAULT_BUDGET / 2);
    EXPECT_LE(indexes.bytes(), fs::NameIndexes::DEFAULT_BUDGET + 64 * 1024);
}

// Found, made, forgotten and evicted in random order, the table answers as a plain map of the same folders would.
// A folder whose index takes more than the whole budget keeps it while the small folders on the way to it come and go.
TEST(NameIndexes, ASmallFolderDoesNotPushOutTheLargeOneBeingWorkedOn) {
    constexpr size_t BUDGET = 1 << 20;
    fs::NameIndexes indexes{BUDGET};
    fill(indexes.start(1), 100'000); // past the budget alone
    for (uint64_t folder = 2; folder < 50; ++folder) {
        fill(indexes.start(folder), 200);
        const fs::DirectoryIndex* large = indexes.find(1);
        ASSERT_TRUE(large) << folder;
        EXPECT_EQ(large->names.size(), 100'000u);
    }
    EXPECT_LE(indexes.count(), 2u);
}

TEST(NameIndexes, AnswersAsAMapUnderRandomUse) {
    fs::NameIndexes indexes{64 << 10};
    std::map<uint64_t, uint32_t> model; // folder -> names, of those that may still be there
    std::mt19937 random{7};
    for (int step = 0; step < 20'000; ++step) {
        const uint64_t folder = random() % 300 * 4096; // keys that share their low bits
        switch (random() % 4) {
        case 0: {
            const uint32_t names = random() % 40;
            fill(indexes.start(folder), names);
            model[folder] = names;
            break;
        }
        case 1:
            indexes.forget(folder);
            model.erase(folder);
            break;
        default:
            if (const fs::DirectoryIndex* index = indexes.find(folder)) {
                ASSERT_TRUE(model.contains(folder)) << step;
                EXPECT_EQ(index->directory, folder);
                EXPECT_EQ(index->names.size(), model[folder]);
            } else {
                model.erase(folder); // evicted
            }
        }
    }
    indexes.clear();
    EXPECT_EQ(indexes.bytes(), 0u);
    EXPECT_FALSE(indexes.find(0));
}

} // namespace
} // namespace fs_test
