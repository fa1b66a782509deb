// Power cuts at every point of a sequence of changes: the disk keeps the first N writes and loses the rest, for every
// N. The volume must then mount, its checker must mend it, the host's own checker must accept it, and every file
// closed before the cut must read back whole.
#include <map>

#include "base/format.h"
#include "base/math.h"
#include "fs/fat32/layout.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

using Files = std::map<std::string, std::string>;

std::string pattern(size_t length, char seed) {
    std::string bytes(length, '\0');
    for (size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<char>(seed + index * 7 + index / 251);
    return bytes;
}

// One step of the sequence, and the paths whose contents it may leave half done when the power goes.
struct Step {
    const char* what;
    std::vector<std::string> touches;
    std::function<void(fs::FileSystem&, Files&)> run;
};

void put(fs::FileSystem& files, Files& model, const std::string& path, const std::string& contents) {
    const auto file = files.create(path, fs::Kind::File, OWNER);
    if (file && files.write(**file, 0, base::as_bytes(contents)) == contents.size())
        model[path] = contents;
}

void append(fs::FileSystem& files, Files& model, const std::string& path, const std::string& more) {
    const auto file = files.open(path);
    if (file && files.write(**file, model[path].size(), base::as_bytes(more)) == more.size())
        model[path] += more;
}

const std::vector<Step>& steps() {
    static const std::vector<Step> all{
        {"create", {"/a"}, [](auto& files, auto& model) { put(files, model, "/a", pattern(3000, 'a')); }},
        {"extend", {"/a"}, [](auto& files, auto& model) { append(files, model, "/a", pattern(70'000, 'A')); }},
        // Through an indirect block that is there already, so that it changes before the inode does.
        {"extend again", {"/a"}, [](auto& files, auto& model) { append(files, model, "/a", pattern(30'000, 'B')); }},
        {"mkdir", {}, [](auto& files, auto&) { (void)files.create("/d", fs::Kind::Directory, OWNER); }},
        {"write", {"/d/draft"}, [](auto& files, auto& model) { put(files, model, "/d/draft", pattern(20'000, 'd')); }},
        {"rename over",
         {"/a", "/d/draft"},
         [](auto& files, auto& model) {
             if (files.rename("/d/draft", "/a"))
                 model["/a"] = model.extract("/d/draft").mapped();
         }},
        {"create another", {"/b"}, [](auto& files, auto& model) { put(files, model, "/b", pattern(100, 'b')); }},
        {"remove",
         {"/b"},
         [](auto& files, auto& model) {
             if (files.remove("/b"))
                 model.erase("/b");
         }},
        {"rmdir", {}, [](auto& files, auto&) { (void)files.remove("/d"); }},
        {"overwrite",
         {"/c"},
         [](auto& files, auto& model) {
             put(files, model, "/c", pattern(9000, 'c'));
             const auto file = files.open("/c");
             const std::string middle = pattern(3000, 'C');
             if (file && files.write(**file, 2000, base::as_bytes(middle)) == middle.size())
                 model["/c"].replace(2000, middle.size(), middle);
         }},
    };
    return all;
}

// Every write that reaches the disk, with its bytes, in order.
class Recorder {
public:
    explicit Recorder(support::MemoryDisk& disk) : disk_(disk) {
        disk.fails = [this](support::MemoryDisk::Transfer transfer) {
            capture();
            if (transfer.write)
                pending_ = transfer;
            return false;
        };
    }

    size_t count() {
        capture();
        return writes_.size();
    }

    // The disk as it was when the power went after `count` writes.
    std::vector<uint8_t> after(std::vector<uint8_t> bytes, size_t count) const {
        for (const auto& [lba, data] : std::span{writes_}.first(count))
            std::ranges::copy(data, bytes.begin() + lba * storage::SECTOR_SIZE);
        return bytes;
    }

private:
    // A write has arrived once the next transfer begins.
    void capture() {
        if (!pending_)
            return;
        const auto data = std::span{disk_.bytes}.subspan(pending_->lba * storage::SECTOR_SIZE,
                                                         pending_->count * storage::SECTOR_SIZE);
        writes_.emplace_back(pending_->lba, std::vector<uint8_t>{data.begin(), data.end()});
        pending_.reset();
    }

    support::MemoryDisk& disk_;
    std::optional<support::MemoryDisk::Transfer> pending_;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> writes_;
};

class PowerCut : public testing::TestWithParam<Format> {};

// What a cut at this point leaves wrong, if anything.
std::optional<std::string> judge(Image& image, const Step* under_way, const Files& before) {
    std::string said; // the checker's findings, for the failure message
    const auto report = image->check([&](std::string_view line) { said.append(line).append("; "); }, true);
    if (!report || report->unrepaired != 0)
        return base::format("the checker did not repair it: {}", said);
    if (const testing::AssertionResult sound = image.is_sound(); !sound)
        return base::format("{} after the checker said: {}", sound.message(), said);

    for (const auto& [path, contents] : before) {
        if (under_way && std::ranges::contains(under_way->touches, path)) {
            // A file being renamed over keeps one of the two contents; one being written, whatever it has.
            const auto now = image.get(path);
            const auto other = under_way->touches.size() == 2 ? before.find(under_way->touches[1]) : before.end();
            if (path == under_way->touches[0] && other != before.end() &&
                (!now || (*now != contents && *now != other->second)))
                return base::format("{} lost both contents", path);
            continue;
        }
        if (image.get(path) != contents)
            return base::format("{} is not as it was closed", path);
    }
    return std::nullopt;
}

TEST_P(PowerCut, EveryCutLeavesASoundVolumeAndTheClosedFiles) {
    Image image{GetParam()};
    Files model{{"/kept", pattern(4000, 'k')}};
    image.put("/kept", model["/kept"]);
    ASSERT_TRUE(image->flush());
    image.unmount();
    const std::vector<uint8_t> start = image.disk->bytes;

    // One run records the writes, and after which of them each step has ended.
    std::vector<Files> models{model};
    std::vector<size_t> ends;
    Recorder recorder{*image.disk};
    for (const Step& step : steps()) {
        step.run(image.files(), model);
        ASSERT_TRUE(image->flush());
        models.push_back(model);
        ends.push_back(recorder.count());
    }
    image.unmount();
    image.disk->fails = nullptr;
    ASSERT_GT(ends.back(), steps().size());

    std::vector<std::string> faults;
    for (size_t cut = 0; cut <= ends.back(); ++cut) {
        const size_t done = std::ranges::upper_bound(ends, cut) - ends.begin(); // steps wholly on the disk
        const Step* under_way = done < ends.size() ? &steps()[done] : nullptr;
        image.disk->bytes = recorder.after(start, cut);
        image.pull();

        if (const auto fault = judge(image, under_way, models[done]))
            faults.push_back(base::format("cut after write {} of {} ({}): {}", cut, ends.back(),
                                          under_way ? under_way->what : "between steps", *fault));
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " cuts failed; the first:\n"
                                << (faults.empty() ? "" : faults.front());
}

// A disk that refuses one block for good: the operation fails, and the blocks that the disk still takes get their old
// contents back, so that the volume is as it was before. One that is pulled in the middle of an operation keeps what
// a power cut would, which the checker mends.
class RefusedWrite : public testing::TestWithParam<Format> {};

TEST_P(RefusedWrite, AFailedOperationLeavesTheVolumeAsItWas) {
    struct Case {
        const char* what;
        std::function<bool(fs::FileSystem&)> run; // whether it succeeded
    };
    const std::string contents = pattern(5000, 'n');
    const Case cases[] = {
        {"create",
         [&](fs::FileSystem& files) {
             const auto file = files.create("/d/new", fs::Kind::File, OWNER);
             return file && files.write(**file, 0, base::as_bytes(contents)) == contents.size();
         }},
        {"mkdir", [](fs::FileSystem& files) { return files.create("/d/sub", fs::Kind::Directory, OWNER).has_value(); }},
        {"remove", [](fs::FileSystem& files) { return files.remove("/d/old").has_value(); }},
        {"rmdir", [](fs::FileSystem& files) { return files.remove("/empty").has_value(); }},
        {"rename over", [](fs::FileSystem& files) { return files.rename("/kept", "/d/old").has_value(); }},
        {"move a directory", [](fs::FileSystem& files) { return files.rename("/empty", "/d/moved").has_value(); }},
    };

    Image image{GetParam()};
    ASSERT_TRUE(image->create("/d", fs::Kind::Directory, OWNER));
    ASSERT_TRUE(image->create("/empty", fs::Kind::Directory, OWNER));
    for (int number = 0; number < 40; ++number)
        image.put(base::format("/d/a-name-of-some-length-{}", number), "x");
    image.put("/d/old", pattern(3000, 'o'));
    image.put("/kept", pattern(4000, 'k'));
    ASSERT_TRUE(image->flush());
    image.unmount();
    const std::vector<uint8_t> start = image.disk->bytes;

    std::vector<std::string> faults;
    for (const Case& step : cases) {
        // The sectors that the operation writes when nothing fails.
        std::vector<uint64_t> written;
        image.disk->bytes = start;
        image.pull();
        image.disk->fails = [&](support::MemoryDisk::Transfer transfer) {
            if (transfer.write && transfer.count != 0 && !std::ranges::contains(written, transfer.lba))
                written.push_back(transfer.lba);
            return false;
        };
        const bool does_it = step.run(image.files());
        image.unmount();
        if (!does_it)
            continue; // not on this kind of volume

        // Each of them refused for good, and the disk gone after each of the writes.
        for (size_t at = 0; at < 2 * written.size(); ++at) {
            const bool pulled = at >= written.size();
            const uint64_t refused = written[at % written.size()];
            size_t writes = 0;
            image.disk->bytes = start;
            image.disk->fails = nullptr;
            image.pull();
            fs::FileSystem& files = image.files();
            image.disk->fails = [&](support::MemoryDisk::Transfer transfer) {
                if (pulled)
                    return transfer.write && writes++ >= at - written.size();
                return transfer.write && transfer.lba <= refused && refused < transfer.lba + transfer.count;
            };
            const bool done = step.run(files);
            image.unmount();
            image.disk->fails = nullptr;
            const std::string how = pulled ? base::format("pulled after {} writes", at - written.size())
                                           : base::format("sector {} refused", refused);
            if (done && !pulled) {
                faults.push_back(base::format("{}, {}: reported as done", step.what, how));
                continue;
            }
            // A pulled disk is a power cut: what it kept is for the checker to mend. A sector that took neither the
            // write nor its old contents back leaves the volume as it was but marked in use, which is then all that
            // the next mount's check finds (ext2's checker does not count its mark).
            std::string said;
            const bool left_in_use = !pulled && image->found_in_use();
            const auto repaired = pulled || left_in_use
                                      ? image->check([&](std::string_view line) { said += line; }, true)
                                      : fs::CheckResult{fs::CheckReport{}};
            if (!repaired || repaired->unrepaired != 0)
                faults.push_back(base::format("{}, {}: the checker did not mend it: {}", step.what, how, said));
            else if (left_in_use && repaired->findings() != (GetParam().name == "ext2" ? 0u : 1u))
                faults.push_back(
                    base::format("{}, {}: more than the mark of a volume in use: {}", step.what, how, said));
            else if (const testing::AssertionResult sound = image.is_sound(); !sound)
                faults.push_back(base::format("{}, {}: {}", step.what, how, sound.message()));
            else if (image.get("/kept") != pattern(4000, 'k') && image.get("/d/old") != pattern(4000, 'k'))
                faults.push_back(base::format("{}, {}: the file renamed lost its contents", step.what, how));
        }
    }
    std::string all;
    for (const std::string& fault : faults)
        all += fault.substr(0, fault.find('\n')) + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " failed:\n"
                                << all << "the first:\n"
                                << (faults.empty() ? "" : faults.front());
}

INSTANTIATE_TEST_SUITE_P(Volumes, RefusedWrite, testing::Values(EXT2, FAT32, EXFAT), testing::PrintToStringParamName());

// An operation waits for the disk's media after the blocks that it claims and at its end, and the writes in between
// reach it as one group. Between the writes of an operation that moves a name it waits each time as well, since a cut
// must not lose both names. A disk that can mark writes to bypass its cache is then never asked to empty it, unless
// file contents went to it before without that mark.
class PowerCutOrder : public testing::TestWithParam<bool> {};

TEST_P(PowerCutOrder, OnlyAMoveWaitsForTheDiskBetweenItsWrites) {
    struct Case {
        const char* what;
        std::function<void(fs::FileSystem&)> run;
        size_t waits;   // 0: one after every write
        size_t flushes; // on a disk whose writes bypass its cache
    };
    const std::string kibibyte(1024, 'k');
    const std::string blocks(4 * 4096, 'b');
    const Case cases[] = {
        {"create", [](fs::FileSystem& files) { ASSERT_TRUE(files.create("/new", fs::Kind::File, OWNER)); }, 1, 0},
        {"mkdir", [](fs::FileSystem& files) { ASSERT_TRUE(files.create("/dir", fs::Kind::Directory, OWNER)); }, 2, 0},
        {"write into a new block",
         [&](fs::FileSystem& files) {
             ASSERT_EQ(files.write(**files.open("/new"), 0, base::as_bytes(kibibyte)), kibibyte.size());
         },
         2, 0},
        {"write whole blocks",
         [&](fs::FileSystem& files) {
             const auto file = files.create("/whole", fs::Kind::File, OWNER);
             ASSERT_TRUE(file);
             ASSERT_EQ(files.write(**file, 0, base::as_bytes(blocks)), blocks.size());
         },
         2, 1},
        {"remove", [](fs::FileSystem& files) { ASSERT_TRUE(files.remove("/old")); }, 1, 0},
        {"rename over", [](fs::FileSystem& files) { ASSERT_TRUE(files.rename("/kept", "/new")); }, 0, 0},
    };

    Image image{EXT2_4K};
    image.put("/old", "old");
    image.put("/kept", "kept");
    image.disk->bypasses_cache = GetParam();
    size_t writes = 0;
    image.disk->fails = [&](support::MemoryDisk::Transfer transfer) {
        writes += transfer.write;
        return false;
    };
    for (const Case& step : cases) {
        writes = 0;
        image.disk->flushes = 0;
        image.disk->durable_batches = 0;
        step.run(image.files());
        EXPECT_EQ(image.disk->flushes + image.disk->durable_batches, step.waits ? step.waits : writes) << step.what;
        if (GetParam())
            EXPECT_EQ(image.disk->flushes, step.flushes) << step.what;
        EXPECT_TRUE(image.disk->flushed) << step.what;
        if (!step.waits)
            EXPECT_GT(writes, 2u) << step.what;
    }
    image.unmount();
    EXPECT_TRUE(image.is_sound()) << image.output;
}

// On FAT32 and exFAT a file's clusters and the records that mark them as its own (the allocation table, and exFAT's
// bitmap) are on the media before the entry that names them is written: a cut in between leaves clusters that no
// entry names, never an entry that names free clusters.
class AllocationOrder : public testing::TestWithParam<Format> {};

// The sectors that record what is in use, on the volume as it is now.
std::function<bool(uint64_t)> allocation_sectors(const Image& image) {
    const base::Bytes boot = image.disk->bytes;
    if (image.format.name == "fat32") {
        const uint64_t start = fs::fat32::boot_sector::RESERVED_SECTORS.get(boot);
        const uint64_t end = start + 2 * fs::fat32::boot_sector::SECTORS_PER_FAT.get(boot);
        return [=](uint64_t lba) { return lba >= start && lba < end; };
    }
    const uint64_t fat = base::load_le<uint32_t>(boot, 80);
    const uint64_t fat_end = fat + base::load_le<uint32_t>(boot, 84);
    const uint64_t heap = base::load_le<uint32_t>(boot, 88);
    const uint32_t shift = boot[109];
    const auto sector_of = [=](uint64_t cluster) { return heap + ((cluster - 2) << shift); };
    // The bitmap's entry in the root, by its type.
    const uint64_t root = sector_of(base::load_le<uint32_t>(boot, 96)) * 512;
    uint64_t entry = root;
    while (boot[entry] != 0x81)
        entry += 32;
    const uint64_t bitmap = sector_of(base::load_le<uint32_t>(boot, entry + 20));
    const uint64_t bitmap_end = bitmap + base::div_ceil(base::load_le<uint64_t>(boot, entry + 24), 512);
    return [=](uint64_t lba) { return (lba >= fat && lba < fat_end) || (lba >= bitmap && lba < bitmap_end); };
}

TEST_P(AllocationOrder, AnEntryFollowsWhatMarksItsClustersUsed) {
    Image image{GetParam()};
    const std::string name = "a-file-of-its-own";
    const auto file = image->create("/" + name, fs::Kind::File, OWNER);
    ASSERT_TRUE(file);
    ASSERT_TRUE(image->flush());
    const auto is_allocation = allocation_sectors(image);
    // Where the entry is: its 8.3 name on FAT32, its name in UTF-16 on exFAT.
    std::string wide;
    for (const char c : name)
        wide += std::string{c, '\0'};
    const uint64_t entry = image.find(GetParam().name == "fat32" ? "A-FILE~1" : wide.substr(0, 30)) / 512;

    // Each write with the group of writes that it went to the media with.
    std::vector<std::pair<uint64_t, size_t>> writes;
    image.disk->fails = [&](support::MemoryDisk::Transfer transfer) {
        for (uint64_t lba = transfer.lba; transfer.write && lba < transfer.lba + transfer.count; ++lba)
            writes.emplace_back(lba, image.disk->durable_batches);
        return false;
    };
    const std::string contents = pattern(30'000, 'f');
    ASSERT_EQ(image->write(**file, 0, base::as_bytes(contents)), contents.size());
    image.disk->fails = nullptr;

    std::optional<size_t> last_allocation;
    std::optional<size_t> first_entry;
    for (const auto& [lba, batch] : writes) {
        if (is_allocation(lba))
            last_allocation = std::max(last_allocation.value_or(0), batch);
        else if (lba == entry || lba == entry - 1)
            first_entry = std::min(first_entry.value_or(SIZE_MAX), batch);
    }
    ASSERT_TRUE(last_allocation && first_entry);
    EXPECT_LT(*last_allocation, *first_entry);
    image.unmount();
    EXPECT_TRUE(image.is_sound()) << image.output;
    EXPECT_EQ(image.get("/" + name).value(), contents);
}

INSTANTIATE_TEST_SUITE_P(Volumes, AllocationOrder, testing::Values(FAT32, EXFAT), testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Disks, PowerCutOrder, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "BypassingItsCache" : "FlushingItsCache";
});

INSTANTIATE_TEST_SUITE_P(Volumes, PowerCut, testing::Values(EXT2, FAT32, EXFAT), testing::PrintToStringParamName());

} // namespace
} // namespace fs_test

namespace fs_test {
namespace {

// A cut in the middle of making a directory, then a mount that uses the volume as it finds it, removes a directory
// and ends cleanly: the free and directory counts that it leaves agree with the bitmaps, without a check in between.
TEST(PowerCutThenCleanEnd, TheFreeCountsAgreeWithTheBitmaps) {
    Image image{EXT2};
    ASSERT_TRUE(image->create("/old", fs::Kind::Directory, OWNER));
    ASSERT_TRUE(image->flush());
    image.unmount();
    const std::vector<uint8_t> start = image.disk->bytes;

    Recorder recorder{*image.disk};
    ASSERT_TRUE(image->create("/stage", fs::Kind::Directory, OWNER));
    ASSERT_TRUE(image->flush());
    image.unmount();
    const size_t writes = recorder.count();
    image.disk->fails = nullptr;

    std::vector<std::string> faults;
    for (size_t cut = 0; cut <= writes; ++cut) {
        image.disk->bytes = recorder.after(start, cut);
        image.pull();
        (void)image->remove("/stage");
        if (!image->remove("/old") || !image->close())
            faults.push_back(base::format("cut after write {}: the removal failed", cut));
        image.unmount();
        // Only a check mends the rest of what a cut keeps (a parent's link count raised for an entry that never
        // arrived); the counts are the clean end's to put right.
        (void)image.run("e2fsck -fn $IMAGE");
        if (image.output.find("count wrong") != std::string::npos)
            faults.push_back(base::format("cut after write {} of {}: {}", cut, writes, image.output));
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " cuts failed; the first:\n"
                                << (faults.empty() ? "" : faults.front());
}

} // namespace
} // namespace fs_test
