// Directories larger than a page of a listing, on all three file systems.
#include <map>

#include "base/format.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

// Enough inodes for several pages of files.
const Format EXT2_MANY{"ext2_many", "mke2fs -qF -t ext2 -b 1024 -N 4096 -L KOVRA $IMAGE 8M", "e2fsck -fn $IMAGE", ""};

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

INSTANTIATE_TEST_SUITE_P(, LargeDirectory, testing::Values(EXT2_MANY, FAT32, EXFAT), testing::PrintToStringParamName());

} // namespace
} // namespace fs_test
