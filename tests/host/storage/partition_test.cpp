// Partition tables, and the two devices that stand in front of a disk.
#include <gtest/gtest.h>

#include "storage/emulated512.h"
#include "storage/partition.h"
#include "storage/partition_format.h"
#include "tests/support/memory_disk.h"

namespace storage {
namespace {

using support::MemoryDisk;
using Texts = std::vector<std::string>;

// 1000 native blocks of 4096 bytes, seen as 512-byte sectors.
class Table : public testing::Test {
protected:
    static constexpr size_t BLOCK = 4096;

    Table() { BOOT_SIGNATURE.set(disk.bytes, BOOT_SIGNATURE_VALUE); }

    base::MutableBytes at(size_t position) { return std::span{disk.bytes}.subspan(position); }

    void mbr_entry(size_t slot, uint8_t type, uint32_t first, uint32_t count) {
        const auto entry = at(mbr::TABLE_OFFSET + slot * mbr::ENTRY_SIZE);
        mbr::TYPE.set(entry, type);
        mbr::FIRST_LBA.set(entry, first);
        mbr::BLOCK_COUNT.set(entry, count);
    }

    void gpt_header(uint64_t entries_lba, uint32_t count, uint32_t size) {
        mbr_entry(0, mbr::TYPE_GPT_PROTECTIVE, 1, 999);
        base::copy(at(BLOCK), base::as_bytes(gpt::SIGNATURE));
        gpt::ENTRIES_LBA.set(at(BLOCK), entries_lba);
        gpt::ENTRY_COUNT.set(at(BLOCK), count);
        gpt::ENTRY_SIZE.set(at(BLOCK), size);
    }

    void gpt_entry(size_t slot, const Guid& type, uint64_t first, uint64_t last) {
        const auto entry = at(2 * BLOCK + slot * 128);
        base::copy(entry, type);
        gpt::FIRST_LBA.set(entry, first);
        gpt::LAST_LBA.set(entry, last);
    }

    Texts found() {
        Texts lines;
        for (const TableEntry& entry : read_partition_table(disk).value())
            lines.push_back(base::format("{} {} {}+{}", entry.index, entry.kind, entry.start, entry.length));
        return lines;
    }

    MemoryDisk disk{std::vector<uint8_t>(1000 * BLOCK), {.block_size = BLOCK}};
};

TEST_F(Table, Mbr) {
    mbr_entry(0, 0x0C, 1, 10);
    mbr_entry(1, 0x07, UINT32_MAX, 2);
    mbr_entry(2, 0x83, 990, 10);
    mbr_entry(3, 0x05, 990, 11);
    EXPECT_EQ(found(), (Texts{"1 FAT32 8+80", "3 Linux 7920+80"}));

    base::copy(at(82), base::as_bytes("FAT32"));
    EXPECT_EQ(found(), Texts{});
}

TEST_F(Table, Gpt) {
    gpt_header(2, 256, 128);
    gpt_entry(0, gpt::EFI_SYSTEM, 256, 511);
    gpt_entry(1, gpt::LINUX_ROOT, 600, 599);
    gpt_entry(2, gpt::LINUX_ROOT, 600, 999);
    gpt_entry(3, Guid{1}, 600, 1000);
    gpt_entry(127, Guid{1}, 20, 20);
    gpt_entry(128, Guid{1}, 21, 21);
    EXPECT_EQ(found(), (Texts{"1 EFI system 2048+2048", "3 Linux root 4800+3200", "128 GPT 160+8"}));

    const std::tuple<uint64_t, uint32_t, uint32_t> unusable[] = {
        {2, 128, 96}, {2, 128, 8192}, {2, 0, 128}, {999, 128, 128}, {(uint64_t{1} << 61) + 2, 128, 128}};
    for (const auto& [entries_lba, count, size] : unusable) {
        gpt_header(entries_lba, count, size);
        EXPECT_EQ(found(), Texts{}) << entries_lba << " " << count << " " << size;
    }
}

TEST(Guid, TextForm) {
    EXPECT_EQ(parse_guid("4f68bce3e8cd-4DB1-96E7-fbcaf984b709"), gpt::LINUX_ROOT);
    EXPECT_EQ(guid_text(gpt::EFI_SYSTEM), "C12A7328-F81F-11D2-BA4B-00A0C93EC93B");
    for (const std::string& text : {std::string(31, '0'), std::string(33, '0'), std::string(32, 'g')})
        EXPECT_FALSE(parse_guid(text)) << text;
}

TEST(Partition, StaysInsideItsBounds) {
    Partition partition{std::make_shared<MemoryDisk>(std::vector<uint8_t>(200 * 512)), {"GPT", 2, 50, 100}};
    std::array<uint8_t, 1024> two_sectors{};
    EXPECT_TRUE(partition.read(98, two_sectors));
    EXPECT_EQ(partition.read(99, two_sectors).error(), "read beyond partition");
    EXPECT_EQ(partition.write(UINT64_MAX, two_sectors).error(), "write beyond partition");
}

// A group of writes lands where each would alone, and one that leaves the partition stops the group before any of
// it reaches the disk.
TEST(Partition, WritesAGroupInsideItsBounds) {
    const auto disk = std::make_shared<MemoryDisk>(std::vector<uint8_t>(200 * 512));
    Partition partition{disk, {"GPT", 2, 50, 100}};
    const std::vector<uint8_t> a(512, 'a'), b(1024, 'b');
    const storage::Piece inside[] = {{98, b}, {0, a}};
    ASSERT_TRUE(partition.write_together(inside));
    EXPECT_EQ(disk->bytes[50 * 512], 'a');
    EXPECT_EQ(disk->bytes[148 * 512], 'b');
    EXPECT_EQ(disk->bytes[149 * 512 + 511], 'b');

    const storage::Piece leaving[] = {{1, a}, {99, b}};
    EXPECT_EQ(partition.write_together(leaving).error(), "write beyond partition");
    EXPECT_EQ(partition.write_durably(leaving).error(), "write beyond partition");
    EXPECT_EQ(disk->bytes[51 * 512], 0);
    EXPECT_EQ(disk->bytes[150 * 512], 0);

    const storage::Piece durable[] = {{3, a}};
    ASSERT_TRUE(partition.write_durably(durable));
    EXPECT_EQ(disk->bytes[53 * 512], 'a');
    EXPECT_EQ(disk->durable_batches, 1);
}

TEST(Emulated512, ChangesOnlyTheSectorsAskedFor) {
    using Transfers = std::vector<MemoryDisk::Transfer>;
    const std::tuple<uint64_t, size_t, Transfers> cases[] = {
        {9, 1, {{false, 1, 1}, {true, 1, 1}}},
        {8, 16, {{true, 1, 2}}},
        {4, 24, {{false, 0, 1}, {false, 3, 1}, {true, 0, 4}}},
    };
    for (const auto& [lba, count, expected] : cases) {
        const auto inner =
            std::make_shared<MemoryDisk>(std::vector<uint8_t>(4 * 4096, 1), support::DiskOptions{.unit = 4096});
        Transfers seen;
        inner->fails = [&](auto transfer) { return seen.emplace_back(transfer).count == 0; };

        Emulated512 disk{inner};
        EXPECT_TRUE(disk.write(lba, std::vector<uint8_t>(count * 512, 2)));
        EXPECT_EQ(seen, expected);

        std::vector<uint8_t> around((count + 2) * 512);
        EXPECT_TRUE(disk.read(lba - 1, around));
        EXPECT_EQ(std::ranges::find(around, 2) - around.begin(), 512);
        EXPECT_EQ(std::ranges::count(inner->bytes, 2), count * 512);
    }
}

} // namespace
} // namespace storage
