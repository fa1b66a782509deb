// Directories larger than a page of a listing, on all three file systems.
#include <map>
#include <random>
#include <set>

#include "base/ascii.h"
#include "base/format.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

// Enough inodes for several pages of files; with two block sizes, as the index places a record by its block and its
// offset in it.
const Format EXT2_MANY{"ext2_many", "mke2fs -qF -t ext2 -b 1024 -N 4096 -L KOVRA $IMAGE 8M", "e2fsck -fn $IMAGE", ""};
const Format EXT2_4K_MANY{"ext2_4k_many", "mke2fs -qF -t ext2 -b 4096 -N 4096 -L KOVRA $IMAGE 16M", "e2fsck -fn $IMAGE",
                          ""};

constexpr size_t COUNT = 2 * fs::LISTING_PAGE + 500;

// With a letter beyond ASCII, so that FAT32 keeps it as a long name.
std::string name_of(size_t number) {
    return base::format("şarkı {}", number);
}

std::string path_of(std::string_view name) {
    return base::format("/liste/{}", name);
}

class LargeDirectory : public testing::TestWithParam<Format> {
protected:
    LargeDirectory() {
        folder = image->create("/liste", fs::Kind::Directory, OWNER).value();
        for (size_t number = 0; number < COUNT; ++number)
            image.put(path_of(name_of(number)), "");
    }

    Image image{GetParam()};
    fs::NodeHandle folder;
};

TEST_P(LargeDirectory, ListsEveryEntryOnceWhileItChangesBetweenPages) {
    std::map<std::string, int> seen;
    std::optional<uint64_t> from = 0;
    for (bool first = true; from; first = false) {
        const fs::ListingPage page = image->list_page(*folder, *from, fs::LISTING_PAGE).value();
        for (const fs::Metadata& entry : page.entries)
            ++seen[entry.name];
        if (first) { // one that was listed, one that was not yet, and a new one
            EXPECT_TRUE(image->remove(path_of(name_of(0))));
            EXPECT_TRUE(image->remove(path_of(name_of(COUNT - 1))));
            image.put(path_of("yeni"), "");
        }
        from = page.next;
    }

    EXPECT_FALSE(seen.contains(name_of(COUNT - 1)));
    EXPECT_LE(seen["yeni"], 1);
    for (size_t number = 0; number < COUNT - 1; ++number)
        ASSERT_EQ(seen[name_of(number)], 1) << number;

    std::vector<std::string> names = image.names("/liste");
    std::ranges::sort(names);
    std::vector<std::string> expected{"yeni"};
    for (size_t number = 1; number < COUNT - 1; ++number)
        expected.push_back(name_of(number));
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(image.is_sound());

    if (image->kind() == "ext2") {
        std::string said;
        const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, false);
        EXPECT_TRUE(report->clean()) << said;
        EXPECT_EQ(report->files, COUNT - 1);
    }
}

// Large directories are indexed in memory: every answer must stay the one that reading from the start would give.
TEST_P(LargeDirectory, FindsWhatASearchFromTheStartWouldWhileItChanges) {
    std::set<std::string> present;
    for (size_t number = 0; number < COUNT; ++number)
        present.insert(name_of(number));
    const auto any_of = [&](std::mt19937& random) {
        return *std::next(present.begin(), std::uniform_int_distribution<size_t>{0, present.size() - 1}(random));
    };

    std::mt19937 random{7};
    for (size_t step = 0; step < 400; ++step) {
        const std::string name = any_of(random);
        const std::string fresh = base::format("yeni {}", step);
        if (step % 4 == 0) {
            image.put(path_of(fresh), "x");
            present.insert(fresh);
        } else if (step % 4 == 1) {
            EXPECT_TRUE(image->remove(path_of(name)));
            present.erase(name);
        } else if (step % 4 == 2) {
            EXPECT_TRUE(image->rename(path_of(name), path_of(fresh)));
            present.erase(name);
            present.insert(fresh);
        } else { // over another file
            const std::string other = any_of(random);
            EXPECT_TRUE(image->rename(path_of(name), path_of(other)));
            if (other != name)
                present.erase(name);
        }
        EXPECT_EQ(error_of(image->stat(path_of(name))),
                  present.contains(name) ? std::nullopt : std::optional{fs::FsError::NotFound})
            << step;
        if (step == 200)
            image.unmount();
    }

    const bool folds_case = image->kind() != "ext2";
    for (const std::string& name : present) {
        ASSERT_TRUE(image->stat(path_of(name))) << name;
        ASSERT_EQ(image->stat(path_of(base::ascii::to_upper(name))).has_value(), folds_case) << name;
    }
    EXPECT_EQ(error_of(image->create(path_of(*present.begin()), fs::Kind::File, OWNER)), fs::FsError::Exists);

    std::vector<std::string> names = image.names("/liste");
    EXPECT_EQ(std::set(names.begin(), names.end()), present);
    EXPECT_EQ(names.size(), present.size());
    EXPECT_TRUE(image.is_sound());
}

INSTANTIATE_TEST_SUITE_P(, LargeDirectory, testing::Values(EXT2_MANY, EXT2_4K_MANY, FAT32, EXFAT),
                         testing::PrintToStringParamName());

} // namespace
} // namespace fs_test
