// A repair reaches the disk only when it is accepted: it found something and left nothing unrepaired. One that finds
// nothing, or declines, leaves every byte as it was, on all three file systems.
#include "fs/held_writes.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

using support::MemoryDisk;

std::vector<uint8_t> sectors_of(char fill, size_t count) {
    return std::vector<uint8_t>(count * fs::SECTOR_SIZE, static_cast<uint8_t>(fill));
}

TEST(HeldWrites, AreReadOverTheDiskAndReachItOnlyWhenReleasedStepByStep) {
    const auto memory = std::make_shared<MemoryDisk>(sectors_of('d', 8));
    std::vector<MemoryDisk::Transfer> written;
    memory->fails = [&](MemoryDisk::Transfer transfer) {
        if (transfer.write)
            written.push_back(transfer);
        return false;
    };
    fs::HeldWrites held{std::make_shared<fs::Disk>(memory)};

    // Two steps, each ended by a flushing write: sector 5, then 1 and 2, then 5 again.
    ASSERT_TRUE(held.write(5, sectors_of('a', 1)));
    ASSERT_TRUE(held.write_unflushed(1, sectors_of('b', 2)));
    ASSERT_TRUE(held.write(5, sectors_of('c', 1)));
    EXPECT_EQ(memory->bytes, sectors_of('d', 8));
    EXPECT_TRUE(written.empty());

    std::vector<uint8_t> read(8 * fs::SECTOR_SIZE);
    ASSERT_TRUE(held.read(0, read));
    std::vector<uint8_t> expected = sectors_of('d', 8);
    std::ranges::fill(std::span{expected}.subspan(fs::SECTOR_SIZE, 2 * fs::SECTOR_SIZE), 'b');
    std::ranges::fill(std::span{expected}.subspan(5 * fs::SECTOR_SIZE, fs::SECTOR_SIZE), 'c');
    EXPECT_EQ(read, expected);

    // Sector 5's first write was overwritten in the second step, so it goes out with it, after 1 and 2.
    ASSERT_TRUE(held.release());
    EXPECT_EQ(memory->bytes, expected);
    EXPECT_EQ(written, (std::vector<MemoryDisk::Transfer>{{true, 1, 2}, {true, 5, 1}}));
    EXPECT_EQ(memory->flushes, 1u);

    // From then on, writes pass straight on, and writes under way together stay together.
    ASSERT_TRUE(held.write(0, sectors_of('e', 1)));
    EXPECT_EQ(memory->bytes[0], 'e');
    const std::vector<uint8_t> piece = sectors_of('f', 1);
    const storage::Piece pieces[] = {{2, piece}, {6, piece}};
    ASSERT_TRUE(held.write_together(pieces));
    EXPECT_EQ(memory->batches, 1u);
    EXPECT_EQ(memory->bytes[6 * fs::SECTOR_SIZE], 'f');
}

TEST(HeldWrites, PastTheLimitAWriteFailsAndSaysWhy) {
    const auto memory = std::make_shared<MemoryDisk>(sectors_of('d', 8));
    fs::HeldWrites held{std::make_shared<fs::Disk>(memory), 2 * fs::SECTOR_SIZE};
    ASSERT_TRUE(held.write(0, sectors_of('a', 2)));
    ASSERT_TRUE(held.write(1, sectors_of('b', 1))); // already held
    EXPECT_FALSE(held.overflowed());
    EXPECT_FALSE(held.write(4, sectors_of('c', 1)));
    EXPECT_TRUE(held.overflowed());
}

// Damage to each file system that a repair mends: a cluster or block marked in use that nothing uses, and on exFAT
// also a boot region whose checksum fails, which is mended before the folders are walked. With it, the bytes by which
// a folder's entry for `LEAF.TXT` is found on the disk.
struct Leak {
    const Format* format;
    std::string_view command;
    std::string_view entry;
};

void PrintTo(const Leak& leak, std::ostream* out) {
    *out << leak.format->name;
}

using namespace std::string_view_literals;

const Leak LEAKS[] = {
    {&EXT2, "debugfs -w -R 'setb 2900' $IMAGE", "LEAF.TXT"},
    // An entry of the first FAT, for a cluster near the end.
    {&FAT32,
     "printf '\\377\\377\\377\\017' | dd of=$IMAGE bs=1 conv=notrunc seek=$(( $(od -An -tu2 -j14 -N2 $IMAGE) * 512 "
     "+ 20000 ))",
     "LEAF    TXT"},
    // Eight clusters of the bitmap, which begins the cluster heap, and a byte of the boot code.
    {&EXFAT,
     "printf '\\377' | dd of=$IMAGE bs=1 conv=notrunc seek=$(( $(od -An -tu4 -j88 -N4 $IMAGE) * 512 + 300 )) && "
     "printf '\\001' | dd of=$IMAGE bs=1 conv=notrunc seek=200",
     "L\0E\0A\0F\0.\0T\0X\0T\0"sv},
};

class HeldRepair : public testing::TestWithParam<Leak> {
protected:
    HeldRepair() : image(*GetParam().format) {
        EXPECT_TRUE(image->create("/Tree", fs::Kind::Directory, OWNER));
        image.put("/Tree/LEAF.TXT", "leaf");
        image.put("/kept", "kept");
        image.unmount();
    }

    fs::CheckResult repair() {
        said.clear();
        return image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
    }

    Image image;
    std::string said;
};

TEST_P(HeldRepair, ASoundVolumeIsLeftAsItWas) {
    image.disk->written = false;
    const auto report = repair();
    ASSERT_TRUE(report) << report.error();
    EXPECT_TRUE(report->clean()) << said;
    EXPECT_FALSE(image.disk->written) << "a repair that found nothing wrote";
}

TEST_P(HeldRepair, ARepairThatDeclinesWritesNothingAndTheMountGoesOn) {
    ASSERT_TRUE(image.run(GetParam().command)) << image.output;
    const std::vector<uint8_t> damaged = image.disk->bytes;

    // The folder cannot be read, so the repair cannot leave the volume sound; the leak it would mend stays.
    const uint64_t sector = image.find(GetParam().entry) / fs::SECTOR_SIZE;
    ASSERT_NE(sector, 0u);
    image.disk->fails = [&](MemoryDisk::Transfer transfer) {
        return !transfer.write && transfer.lba <= sector && sector < transfer.lba + transfer.count;
    };
    const auto declined = repair();
    EXPECT_TRUE(!declined || declined->unrepaired != 0) << said;
    EXPECT_TRUE(image.disk->bytes == damaged) << "a repair that declined changed the volume\n" << said;
    if (declined)
        EXPECT_EQ(declined->fixes, 0u) << said;
    EXPECT_TRUE(said.contains("onarım yazılmadı")) << said << (declined ? "" : declined.error());
    EXPECT_EQ(image.get("/kept"), "kept");

    // Once the folder reads again, the same repair is accepted and written.
    image.disk->fails = nullptr;
    const auto repaired = repair();
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_NE(repaired->findings(), 0u) << said;
    EXPECT_EQ(repaired->unrepaired, 0u) << said;
    EXPECT_TRUE(image.disk->bytes != damaged);
    EXPECT_EQ(image.get("/Tree/LEAF.TXT"), "leaf"); // read by the mount that repaired
    EXPECT_TRUE(image.is_sound()) << image.output << said;
    EXPECT_EQ(image.get("/Tree/LEAF.TXT"), "leaf");
}

INSTANTIATE_TEST_SUITE_P(Volumes, HeldRepair, testing::ValuesIn(LEAKS),
                         [](const auto& info) { return std::string{info.param.format->name}; });

} // namespace
} // namespace fs_test
