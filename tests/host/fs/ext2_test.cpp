// What the random runs do not reach: volumes that others wrote, the far ends of a file, and damage.
#include "base/format.h"
#include "fs/ext2/ext2.h"
#include "fs/ext2/name_hash.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

using namespace fs::ext2;
using enum fs::FsError;
using fs::CheckReport;

base::MutableBytes superblock_of(Image& image, BlockNumber block = 0) {
    image.unmount();
    return std::span{image.disk->bytes}.subspan(block == 0 ? superblock::POSITION : block * 1024, superblock::SIZE);
}

// The copy in group 1 of the volumes that `EXT2` makes, which have groups of 1024 blocks.
constexpr BlockNumber COPY = 1025;

TEST(Ext2Mount, RefusesWhatItCannotHandleWithItsReasonAndDoesNotRetryItAsFat) {
    struct Case {
        const char* what;
        base::Field<uint32_t> field;
        uint32_t value;
        fs::FsError error;
        std::string_view why;
    };
    const Case cases[] = {
        {"a journal to replay", superblock::INCOMPATIBLE_FEATURES, 0x6, NotSupported,
         "süper blok: bilinmeyen uyumsuz özellikler needs_recovery; birim bağlanmadı"},
        {"128 KiB blocks", superblock::LOG_BLOCK_SIZE, 7, Corrupt, "süper blok bozuk: blok boyu geçersiz"},
        {"a shift that wraps", superblock::LOG_BLOCK_SIZE, 32, Corrupt, "süper blok bozuk: blok boyu geçersiz"},
        {"empty groups", superblock::BLOCKS_PER_GROUP, 0, Corrupt, "süper blok bozuk: gruptaki blok sayısı geçersiz"},
        {"more blocks than a bitmap holds", superblock::BLOCKS_PER_GROUP, 8193, Corrupt,
         "süper blok bozuk: gruptaki blok sayısı geçersiz"},
        {"more inodes than a bitmap holds", superblock::INODES_PER_GROUP, 8193, Corrupt,
         "süper blok bozuk: gruptaki inode sayısı geçersiz"},
        {"larger than the device", superblock::BLOCKS_COUNT, 3073, Corrupt,
         "süper blok bozuk: blok sayısı diskten büyük"},
        {"smaller than its superblock", superblock::BLOCKS_COUNT, 1, Corrupt,
         "süper blok bozuk: ilk veri bloğu geçersiz"},
        {"short inode records", {superblock::INODE_SIZE.offset}, 64, Corrupt, "süper blok bozuk: inode boyu geçersiz"},
        {"inode records across blocks",
         {superblock::INODE_SIZE.offset},
         192,
         Corrupt,
         "süper blok bozuk: inode boyu geçersiz"},
        {"tables larger than the volume", superblock::INODES_PER_GROUP, 8192, Corrupt,
         "süper blok bozuk: grup tabloları birime sığmıyor"},
    };

    Image image{EXT2};
    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Case& test : cases) {
        image.disk->bytes = sound;
        test.field.set(superblock_of(image), test.value);
        test.field.set(superblock_of(image, COPY), test.value);
        std::string why;
        const auto mounted = fs::open_file_system(std::make_shared<fs::Disk>(image.disk), support::FIXED_CLOCKS, &why);
        EXPECT_EQ(error_of(mounted), test.error) << test.what;
        EXPECT_EQ(why, test.why) << test.what;
    }

    // A primary that is refused, with a sound copy to take instead, mounts and leaves no reason behind.
    image.disk->bytes = sound;
    superblock::LOG_BLOCK_SIZE.set(superblock_of(image), 7);
    std::string why;
    EXPECT_TRUE(fs::open_file_system(std::make_shared<fs::Disk>(image.disk), support::FIXED_CLOCKS, &why));
    EXPECT_EQ(why, "");
}

TEST(Ext2Mount, UnknownReadOnlyFeatureAllowsReadingOnly) {
    Image image{EXT2};
    image.put("/note", "hello");
    superblock::READ_ONLY_FEATURES.set(superblock_of(image), 4);
    const std::vector<uint8_t> before = image.disk->bytes;

    EXPECT_EQ(image.get("/note"), "hello");
    EXPECT_EQ(error_of(image->create("/new", fs::Kind::File, OWNER)), ReadOnly);
    EXPECT_EQ(error_of(image->truncate(**image->open("/note"))), ReadOnly);
    // Declined by the feature's name, a text for people.
    EXPECT_EQ(error_of(image->check([](auto) {}, true)), fs::message(fs::FsError::NotSupported));
    EXPECT_TRUE(image.disk->bytes == before);
}

// The hashes of a hashed directory index, as the host's own tools work them out.
TEST(Ext2NameHash, AgreesWithTheHostsTools) {
    const std::array<uint32_t, 4> seed{0x39a39950, 0x194ef66b, 0x267716b5, 0xdc52a8b9};
    const std::string long_name = "a-name-of-more-than-thirty-two-bytes,-and-of-more-than-sixty-four-bytes-as-well";
    Image image{EXT2};
    for (const std::string& name : std::initializer_list<std::string>{
             "a", "lost+found", "entry-with-a-long-name-5", "\xc3\xa7\xc4\xb1k\xc4\xb1\xc5\x9f", std::string(32, 'x'),
             std::string(33, 'y'), long_name}) {
        for (const auto& [kind, text] :
             {std::pair{NameHash::Legacy, "legacy"}, {NameHash::HalfMd4, "half_md4"}, {NameHash::Tea, "tea"}}) {
            // As signed bytes, as volumes made on this machine say they must be read.
            for (const bool seeded : {false, true}) {
                SCOPED_TRACE(base::format("{} {} {}", name, text, seeded));
                ASSERT_TRUE(image.run(base::format("debugfs -R \"dx_hash -h {} {} {}\" $IMAGE", text,
                                                   seeded ? "-s 5099a339-6bf6-4e19-b516-7726b9a852dc" : "", name)));
                const std::string expected =
                    base::format("is 0x{:x} ", name_hash(kind, name, seeded ? seed : std::array<uint32_t, 4>{}, false));
                EXPECT_TRUE(image.output.contains(expected)) << image.output << expected;
            }
        }
    }
}

TEST(Ext2Data, ReachesTheLastTripleIndirectBlockAndNoFurther) {
    constexpr uint64_t LIMIT = (12 + 256 + 256 * 256 + 256 * 256 * 256) * uint64_t{1024};
    Image image{EXT2};
    const uint64_t free_before = image->capacity()->free_bytes;
    const auto file = image.put("/sparse", "");

    for (const uint64_t offset : {LIMIT, LIMIT + 1, UINT64_MAX})
        EXPECT_EQ(error_of(image->write(*file, offset, base::as_bytes("x"))), NoSpace);
    EXPECT_EQ(image->size(*file), 0);

    EXPECT_EQ(image->write(*file, LIMIT - 2, base::as_bytes("tail")), 2);
    std::array<uint8_t, 8> end;
    EXPECT_EQ(image->read(*file, LIMIT - 4, end), 4);
    EXPECT_EQ(base::as_text(end).substr(0, 4), std::string_view("\0\0ta", 4));
    EXPECT_TRUE(image.is_sound());

    EXPECT_EQ(image->stat("/sparse")->size, LIMIT);
    EXPECT_TRUE(image->remove("/sparse"));
    EXPECT_EQ(image->capacity()->free_bytes, free_before);
}

// A user who fills the volume leaves root the blocks that the formatter kept for him (5 %), so the system's records
// still find room.
TEST(Ext2Data, TheBlocksKeptForRootGoOnlyToRoot) {
    static bool as_root = false;
    Image image{EXT2};
    image->keep_reserve([] { return as_root; });
    const uint64_t size = image->capacity()->total_bytes;

    const auto file = image.put("/filled", "");
    const std::string piece(64 * 1024, 'x');
    for (uint64_t offset = 0;;) {
        const auto written = image->write(*file, offset, base::as_bytes(piece));
        if (!written || *written == 0)
            break;
        offset += *written;
    }
    const uint64_t left = image->capacity()->free_bytes;
    EXPECT_GE(left, size / 20 - 2 * 1024);
    EXPECT_EQ(error_of(image->write(*image.put("/more", ""), 0, base::as_bytes(piece))), NoSpace);

    as_root = true;
    image.put("/record", piece);
    EXPECT_TRUE(image.get("/record") == piece);
    EXPECT_TRUE(image.is_sound());
}

// The format keeps no inodes for root, so the same share as of the blocks is kept: a user who makes empty files until
// none is left leaves root the names that its records need, and root can take them.
TEST(Ext2Data, TheInodesKeptForRootGoOnlyToRoot) {
    static bool as_root = false;
    Image image{EXT2};
    const auto superblock = std::span{image.disk->bytes}.subspan(1024, 1024);
    const uint32_t free_inodes = base::load_le<uint32_t>(superblock, 16);
    // The share of the inodes that the reserved blocks are of the blocks, rounded up: 5 % of them here.
    const uint64_t inodes = base::load_le<uint32_t>(superblock, 0);
    const auto reserved = static_cast<uint32_t>(base::div_ceil(inodes * base::load_le<uint32_t>(superblock, 8),
                                                               uint64_t{base::load_le<uint32_t>(superblock, 4)}));
    EXPECT_EQ(reserved, base::div_ceil(inodes * 5, 100));
    image->keep_reserve([] { return as_root; });

    uint32_t made = 0;
    while (image->create(base::format("/f{}", made), fs::Kind::File, OWNER))
        ++made;
    EXPECT_EQ(made, free_inodes - reserved);
    EXPECT_EQ(error_of(image->create("/dir", fs::Kind::Directory, OWNER)), NoSpace);
    as_root = true;
    for (uint32_t record = 0; record < reserved; ++record)
        EXPECT_TRUE(image->create(base::format("/record{}", record), fs::Kind::File, OWNER)) << record;
    EXPECT_EQ(error_of(image->create("/one more", fs::Kind::File, OWNER)), NoSpace);
    as_root = false;
    EXPECT_TRUE(image.is_sound());
}

TEST(Ext2Data, TruncationKeepsTheStartAndNeverShowsOldBytesAgain) {
    Image image{EXT2};
    std::string contents(700'000, 'x');
    image.put("/file", contents);

    for (const size_t size : {600'001, 274'432, 300'000, 12'288, 1500, 10'000, 0}) {
        image.unmount();
        Ext2 volume = Ext2::mount(std::make_shared<fs::Disk>(image.disk), support::FIXED_CLOCKS.unix_seconds).value();
        ASSERT_TRUE(volume.truncate(*volume.lookup("/file"), size));
        contents.resize(size);
        ASSERT_TRUE(image.is_sound()) << size;
        EXPECT_TRUE(image.get("/file") == contents) << size;
    }
}

TEST(Ext2Names, FailedOperationsLeaveTheVolumeUntouched) {
    Image image{EXT2};
    image.put("/empty", "");
    image.put("/source", "precious");
    const std::vector<uint8_t> before = image.disk->bytes;

    EXPECT_EQ(error_of(image->rename("/source", "/empty/x")), NotDirectory);
    EXPECT_EQ(error_of(image->rename("/source", "/" + std::string(256, 'n'))), NameTooLong);
    EXPECT_EQ(error_of(image->create("/" + std::string(256, 'n'), fs::Kind::Directory, OWNER)), NameTooLong);
    EXPECT_TRUE(image.disk->bytes == before);
}

TEST(Ext2Names, LinksDevicesAndAttributeBlocksAreRemovedWithoutHarm) {
    Image image{EXT2};
    image.put("/kept", std::string(400'000, 'k'));

    // Read as block numbers, the target "\x01\x02" and the device 2:1 both name block 513, which is in use.
    image.debugfs("symlink link \x01\x02\n"
                  "mknod device c 2 1\n"
                  "ln kept second\n"
                  "set_inode_field kept links_count 2\n"
                  "ea_set link user.note " +
                  std::string(300, 'v') + "\n");
    ASSERT_TRUE(image.is_sound());
    EXPECT_TRUE(image->check([](auto line) { EXPECT_EQ(line[1], '/') << line; }, false)->clean());

    EXPECT_EQ(image.get("/link"), "\x01\x02");
    EXPECT_EQ(error_of(image->truncate(**image->open("/device"))), NotSupported);
    for (const char* path : {"/link", "/device", "/second"})
        EXPECT_TRUE(image->remove(path)) << path;
    EXPECT_TRUE(image.is_sound());
    EXPECT_TRUE(image.get("/kept") == std::string(400'000, 'k'));
}

// A directory of 150 names that the host's tools gave a hashed index.
void make_indexed_directory(Image& image) {
    ASSERT_TRUE(image->create("/many", fs::Kind::Directory, OWNER));
    for (int number = 0; number < 150; ++number)
        image.put(base::format("/many/a rather long name {}", number), "");
    ASSERT_TRUE(image.run("e2fsck -fyD $IMAGE; debugfs -R 'htree many' $IMAGE | grep 'Root node'"));
}

TEST(Ext2Names, AnIndexedDirectoryStaysSoundWhenChanged) {
    Image image{EXT2};
    make_indexed_directory(image);

    image.put("/many/new", "new");
    EXPECT_TRUE(image->remove("/many/a rather long name 77"));
    EXPECT_TRUE(image->rename("/many", "/lost+found/many"));
    EXPECT_EQ(image.names("/lost+found/many").size(), 150);
    EXPECT_TRUE(image.is_sound());
}

std::string long_name(int number) {
    return base::format("a rather long name {}", number);
}

// "/many": enough blocks of 1 KiB for its names to be indexed.
void fill_large_folder(Image& image) {
    ASSERT_TRUE(image->create("/many", fs::Kind::Directory, OWNER));
    for (int number = 0; number < 150; ++number)
        image.put("/many/" + long_name(number), "");
}

// A large directory is looked up through an index in memory, which must find what a search from the start finds, also
// where damage left a record that does not start on a word.
TEST(Ext2Names, ARecordOffTheWordIsFoundInALargeDirectory) {
    Image image{EXT2};
    fill_large_folder(image);
    const auto name = long_name;
    image.unmount();

    // One block of the directory now holds two records, the second two bytes past a word.
    const auto record_of = [&](int number) { return image.find(name(number)) - Record::HEADER_SIZE; };
    const auto inode_of = [&](int number) {
        return Record::parse(std::span{image.disk->bytes}.subspan(record_of(number))).value().inode;
    };
    const InodeNumber first = inode_of(120);
    const InodeNumber second = inode_of(121);
    const std::span block = std::span{image.disk->bytes}.subspan(record_of(121) / 1024 * 1024, 1024);
    std::ranges::fill(block, 0);
    const std::string first_name = name(120);
    const std::string second_name = name(121);
    Record{first, 30, FileType::Regular, first_name}.serialize(block);
    Record{second, block.size() - 30, FileType::Regular, second_name}.serialize(block.subspan(30));

    for (const int number : {120, 121, 3, 149})
        EXPECT_TRUE(image->stat("/many/" + name(number))) << number;
    EXPECT_EQ(error_of(image->stat("/many/a rather long name 1210")), NotFound);
}

// A name goes to the first block with room for it, as a search from the start would find it, also where a removal
// has just made that room.
TEST(Ext2Names, ANameTakesTheRoomThatARemovalLeft) {
    Image image{EXT2};
    fill_large_folder(image);
    const auto name = long_name;
    const auto block_of = [&](std::string_view name) { return image.find(name) / 1024; };

    for (const int removed : {0, 5, 34}) { // the first record of a block, one inside it, one in the next block
        const uint64_t block = block_of(name(removed));
        ASSERT_TRUE(image->remove("/many/" + name(removed)));
        const std::string added = base::format("a rather long name {}", char('x' + removed % 3));
        image.put("/many/" + added, "");
        EXPECT_EQ(block_of(added), block) << removed;
        EXPECT_TRUE(image->stat("/many/" + name(removed + 1))) << removed;
    }
}

// Lookups remember the folder of the last one; every change of a name makes them forget it.
TEST(Ext2Names, ALookupAfterAFolderMovesSeesTheNewTree) {
    Image image{EXT2};
    for (const char* folder : {"/a", "/a/b", "/z"})
        ASSERT_TRUE(image->create(folder, fs::Kind::Directory, OWNER));
    image.put("/a/b/f", "old");
    EXPECT_EQ(image.get("/a/b/f"), "old");

    ASSERT_TRUE(image->rename("/a/b", "/z/b"));
    EXPECT_EQ(error_of(image->stat("/a/b/f")), NotFound);
    ASSERT_TRUE(image->create("/a/b", fs::Kind::Directory, OWNER));
    EXPECT_EQ(error_of(image->stat("/a/b/f")), NotFound);
    image.put("/a/b/f", "new");
    EXPECT_EQ(image.get("/a/b/f"), "new");
    EXPECT_EQ(image.get("/z/b/f"), "old");

    ASSERT_TRUE(image->remove("/z/b/f") && image->remove("/z/b"));
    EXPECT_EQ(error_of(image->stat("/z/b/f")), NotFound);
    EXPECT_TRUE(image.is_sound());
}

// A damaged index is not trusted: the directory is read without it, as every name is still in its blocks.
TEST(Ext2CheckIndex, ADamagedIndexIsDroppedAndEveryNameKept) {
    Image image{EXT2};
    make_indexed_directory(image);
    std::string said;
    EXPECT_TRUE(fs_test::check(image, false, said).clean()) << said;

    // A hash of the root, the count of its entries, and a leaf that two entries name.
    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const char* damage : {"zap_block -f many -o 43 -l 1 -p 0x7f 0", "zap_block -f many -o 34 -l 1 -p 1 0",
                               "zap_block -f many -o 52 -l 1 -p 1 0"}) {
        SCOPED_TRACE(damage);
        image.disk->bytes = sound;
        image.debugfs(damage);
        expect_repaired(image, "geçersiz bayraklar 1000 (olması gereken 0)");
        EXPECT_EQ(image.names("/many").size(), 150);
    }
}

TEST(Ext2Names, ParentsThatLeadInACircleEndTheRename) {
    Image image{EXT2};
    image.debugfs("mkdir moved\nmkdir a\nmkdir a/b\nunlink a/..\nln a/b a/..\n");
    EXPECT_EQ(error_of(image->rename("/moved", "/a/b/here")), Corrupt);
}

TEST(Ext2Names, AnUnreadableDirectoryIsNotTakenForAnEmptyOne) {
    Image image{EXT2};
    image.put("/unique-name", "first");
    const uint64_t directory_sector = image.find("unique-name") / 1024 * 2;
    image.unmount();

    image.disk->fails = [&, once = true](auto transfer) mutable {
        return transfer.lba == directory_sector && std::exchange(once, false);
    };
    EXPECT_EQ(error_of(image->create("/unique-name", fs::Kind::File, OWNER)), Io);
    EXPECT_EQ(image.get("/unique-name"), "first");
}

class Ext2Check : public testing::Test {
protected:
    Ext2Check() {
        image.debugfs("mkdir late\nmkdir tree\nmkdir tree/sub\n"); // inodes 12 to 14
        image.put("/file", CONTENTS);                              // 15
        image.put("/tree/sub/leaf", "leaf");                       // 16
    }

    CheckReport check(bool repair) {
        said.clear();
        return image->check([&](std::string_view line) { said.append(line).append("\n"); }, repair).value();
    }

    const std::string CONTENTS = std::string(20'000, 'c');
    Image image{EXT2};
    std::string said;
};

TEST_F(Ext2Check, CountsASoundVolume) {
    const CheckReport report = check(true);
    EXPECT_TRUE(report.clean()) << said;
    EXPECT_EQ(std::tuple(report.directories, report.files, report.fixes), std::tuple(5u, 2u, 0u));
    EXPECT_EQ(report.free_blocks * 1024, image->capacity()->free_bytes);
}

TEST(Ext2CheckLayouts, ASoundVolumeOfEveryLayoutNeedsNoRepair) {
    for (const Format* format : {&EXT2, &EXT2_4K, &EXT2_64K, &EXT2_REVISION_0, &EXT3}) {
        SCOPED_TRACE(format->name);
        Image image{*format};
        ASSERT_TRUE(image->create("/folder", fs::Kind::Directory, OWNER));
        image.put("/folder/file", std::string(300'000, 'f'));
        std::string said;
        EXPECT_TRUE(check(image, false, said).clean()) << said;
        const CheckReport report = check(image, true, said);
        EXPECT_TRUE(report.clean()) << said;
        EXPECT_EQ(report.fixes, 0) << said;

        // What the volume holds, the journal among it, is never handed out again.
        image.put("/after", std::string(300'000, 'a'));
        EXPECT_TRUE(image.is_sound());
    }
}

// A journal that cannot be read goes, with the volume's claim to have one, and nothing else with it.
// Each damage on a fresh volume that holds one file: repaired with `finding`, and the file kept.
void expect_each_repaired(const Format& format, std::initializer_list<const char*> damages, std::string_view finding) {
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        Image image{format};
        image.put("/kept", std::string(50'000, 'k'));
        image.debugfs(damage);
        expect_repaired(image, finding);
        EXPECT_TRUE(image.get("/kept") == std::string(50'000, 'k'));
    }
}

TEST(Ext2CheckJournal, ADamagedJournalIsRemovedAndTheFilesKept) {
    expect_each_repaired(
        EXT3,
        {"zap_block -f <8> -o 0 -l 4 -p 0 0", "sif <8> mode 0", "sif <8> block[5] 0", "set_super_value journal_inum 9"},
        "inode 8: günlük bozuk");
    // A readable journal is a regular file to other systems, and is held to the same rules.
    expect_each_repaired(EXT3, {"sif <8> flags 0x80000"}, "inode 8: geçersiz bayraklar 80000 (olması gereken 0)");
    expect_each_repaired(EXT3, {"sif <8> faddr 5"}, "inode 8: kullanılmayan alanlar dolu");
    // An unused pointer of a sound journal that names the descriptors is let go of in its record, not only in the walk.
    expect_each_repaired(EXT3, {"sif <8> block[TIND] 2"}, "blok 2 birden fazla yerde kullanılıyor (inode 8)");
}

TEST_F(Ext2Check, RepairsPlantedDamageAndKeepsTheFiles) {
    struct Case {
        const char* damage;
        const char* finding;
        const char* file_afterwards = "/file"; // null where the damage took the file's contents
        const char* leaf_afterwards = "/tree/sub/leaf";
    };
    const Case cases[] = {
        {"sif file links_count 2", "inode 15: bağlantı sayısı 2 (olması gereken 1)"},
        {"sif file blocks 8", "inode 15: ayrılmış alan 8 sektör (olması gereken 42)"},
        {"sif file block[DIND] 99999", "inode 15: 1 geçersiz blok işaretçisi"},
        {"freei file", "inode 15 kullanımda ama boş işaretli"},
        {"freeb 1", "blok 1 kullanımda ama boş işaretli"},
        {"setb 3000 3", "3 blok boşta ama dolu işaretli"},
        {"seti <100>", "1 inode boşta ama dolu işaretli"},
        {"set_bg 1 free_blocks_count 7", "boş alan sayacı hatalı"},
        // A file past 2 GiB on a volume that lost the feature that other systems read its size by.
        {"write /dev/null huge\nsif huge size 0x100000010\nfeature -large_file",
         "süper blok: 2 GiB'den büyük dosya var ama büyük dosya özelliği işaretli değil"},
        {"ln <100> ghost", "'ghost' silinmiş inode 100 gösteriyor"},
        {"unlink file", "1 bağlantısız inode bulundu", "/lost+found/#15"},
        {"unlink tree", "3 bağlantısız inode bulundu", "/file", "/lost+found/#13/sub/leaf"},
        // A lost directory whose number is lower than its lost parent's must not get two names.
        {"ln late tree/late\nunlink late/..\nln tree late/..\nunlink late\nunlink tree", "4 bağlantısız inode bulundu",
         "/file", "/lost+found/#13/sub/leaf"},
        // The bitmaps offer what is in use, just when /lost+found has to be made.
        {"rmdir lost+found\nunlink file\nfreeb 1 3071\nfreei <12> 3\nset_bg 0 free_inodes_count 999",
         "bağlantısız dosyalar /lost+found altına taşındı", "/lost+found/#15"},

        // A live inode keeps its blocks whatever its deletion time says, and one that lost its last name comes back.
        {"sif file dtime 12345", "inode 15: kullanımda ama silinme zamanı var"},
        {"sif file links_count 0\nunlink file", "1 bağlantısız inode bulundu", "/lost+found/#15"},
        // A deleted inode on a damaged orphan list is released for good, and its entry goes.
        {"sif file links_count 0\nsif file dtime 16\nset_super_value last_orphan 15\nfreei file",
         "yetim listesi boşaltılmamış (inode 15)", nullptr},
        {"sif file mode 0170644", "inode 15: geçersiz tür 170644, silindi", nullptr},
        {"sif file size 1", "inode 15: boyut 1 (olması gereken 20480)", nullptr},
        {"sif tree size 5000", "inode 13: boyut 5000 (olması gereken 1024)"},
        {"sif file flags 0x80000", "inode 15: geçersiz bayraklar 80000 (olması gereken 0)"},
        {"sif tree flags 0x1000", "inode 13: geçersiz bayraklar 1000 (olması gereken 0)"},
        {"sif file faddr 5\nsif file extra_isize 3", "inode 15: kullanılmayan alanlar dolu"},
        {"sif <7> block[DIND] 0", "inode 7: boyut değiştirme inode'u bozuk"},
        // A list of bad blocks that names the volume's own structures, as a bad block or as its own indirect block.
        {"sif <1> block[DIND] 2", "inode 1: bozuk blok listesi geçersiz, boşaltıldı"},
        {"sif <1> block[0] 2\nsif <1> size 1024", "inode 1: bozuk blok listesi geçersiz, boşaltıldı"},

        // Directory records: a length that runs past the block, a second name for a directory, and "." and "..".
        // The records after a bad length are kept where they still follow each other to the end of the block.
        {"zap_block -f tree/sub -o 16 -l 2 -p 0xff 0", "inode 14: dizin bloğu 0 konum 12: bozuk kayıt uzunluğu"},
        {"zap_block -f tree/sub -o 4 -l 2 -p 0 0", "inode 14: dizin bloğu 0 konum 0: bozuk kayıt uzunluğu"},
        // A length past the end of the block on the last record, and one that swallows ".." and more.
        {"zap_block -f tree/sub -o 28 -l 2 -p 0xff 0", "inode 14: dizin bloğu 0 konum 24: bozuk kayıt uzunluğu"},
        {"zap_block -f tree -o 4 -l 1 -p 0x24 0", "inode 13: '.' kaydının türü, dolgusu ya da uzunluğu bozuk"},
        // With nothing sound after it, the rest of the block is given up and what it named goes to /lost+found.
        {"zap_block -f tree/sub -o 16 -l 2 -p 0xff 0\nzap_block -f tree/sub -o 28 -l 2 -p 0xff 0",
         "inode 14: dizin bloğu 0 konum 12: bozuk kayıt uzunluğu", "/file", "/lost+found/#16"},
        // "." and ".." that name the right inodes but carry a wrong type or stray bytes after the name.
        {"zap_block -f tree -o 7 -l 1 -p 1 0", "inode 13: '.' kaydının türü, dolgusu ya da uzunluğu bozuk"},
        {"zap_block -f tree -o 23 -l 1 -p 0x41 0", "inode 13: '..' kaydının türü, dolgusu ya da uzunluğu bozuk"},
        {"ln tree late/again", "dizin inode 13 birden fazla yerde bağlı"},
        {"zap_block -f tree -o 0 -l 1 -p 0x63 0", "inode 13: '.' inode 99 gösteriyor (olması gereken 13)"},
        {"zap_block -f tree/sub -o 21 -l 1 -p 0x78 0", "inode 14: '..' kaydı yok"},
        {"zap_block -f tree -o 12 -l 1 -p 0x0c 0", "inode 13: '..' inode 12 gösteriyor (olması gereken 2)"},
        {"zap_block -f tree/sub -o 31 -l 1 -p 0x02 0", "inode 16: 'leaf' kaydının türü 2 (olması gereken 1)"},
        {"rmdir lost+found\nmkdir lost+found\nrmdir lost+found\nwrite /dev/null lost+found",
         "inode 2: 'lost+found' (11) dizin değil"},

        {"set_super_value journal_inum 5", "süper blok günlüksüz bir birimde günlük gösteriyor"},

        // A group descriptor that points outside its group is taken from the copy in group 1.
        {"set_bg 1 inode_table 5", "grup 1: tanımı yedekten alındı"},
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.damage);
        image.disk->bytes = sound;
        image.debugfs(test.damage);
        expect_repaired(image, test.finding);
        if (test.file_afterwards)
            EXPECT_TRUE(image.get(test.file_afterwards) == CONTENTS);
        EXPECT_EQ(image.get(test.leaf_afterwards), "leaf");
    }
}

// Bits past a group's last member that are clear are damage, and the repair that sets them says so.
TEST_F(Ext2Check, ClearedBitmapPaddingIsAFinding) {
    const std::vector<uint8_t> sound = image.disk->bytes;
    image.unmount();
    const Group first = Group::parse(std::span{sound}.subspan(2 * 1024, Group::SIZE));
    for (const auto& [bitmap, finding] :
         {std::pair{first.block_bitmap, "grup 0: blok bit eşleminin sonu boş işaretli"},
          std::pair{first.inode_bitmap, "grup 0: inode bit eşleminin sonu boş işaretli"}}) {
        SCOPED_TRACE(finding);
        image.disk->bytes = sound;
        image.disk->bytes[bitmap * 1024 + 1023] = 0;
        expect_repaired(image, finding);
        EXPECT_EQ(image.disk->bytes[bitmap * 1024 + 1023], 0xFF);
    }
}

// A descriptor size that other systems refuse to read, though nothing here reads the descriptors by it: the repair
// says `finding(size)` and leaves a size of 0 and "/file" as it was.
void expect_descriptor_sizes_mended(Image& image, const std::vector<uint8_t>& sound, std::string_view file,
                                    auto finding) {
    for (const uint16_t size : {33, 2048, 0xFFFF}) {
        SCOPED_TRACE(size);
        image.disk->bytes = sound;
        superblock::DESCRIPTOR_SIZE.set(superblock_of(image), size);
        expect_repaired(image, finding(size));
        EXPECT_EQ(superblock::DESCRIPTOR_SIZE.get(superblock_of(image)), 0);
        EXPECT_TRUE(image.get("/file") == file);
        EXPECT_TRUE(image.is_sound());
    }
}

// One field of the primary superblock damaged, on a volume whose copy is sound: the volume is read and mended by the
// copy, and nothing is lost. Read by the primary, the first three freed inode tables or reserved inodes, or passed as
// sound.
TEST_F(Ext2Check, TakesTheCopyOfASuperblockThatContradictsIt) {
    const auto change = [](base::Field<uint32_t> field, int64_t difference, uint32_t divisor = 1) {
        return std::tuple{field, difference, divisor};
    };
    const std::tuple<base::Field<uint32_t>, int64_t, uint32_t> cases[] = {
        change(superblock::INODES_PER_GROUP, 0, 2),
        change(superblock::FIRST_INODE, -6),
        change(superblock::INODES_COUNT, 8),
        change(superblock::BLOCKS_PER_GROUP, 0, 1024), // 1, which no volume can have
        change(superblock::LOG_BLOCK_SIZE, 2),
        change(superblock::BLOCKS_COUNT, -1),
        change(superblock::FIRST_DATA_BLOCK, -1),
        change(superblock::RESERVED_BLOCKS_COUNT, 1500), // more than half of the volume
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const auto& [field, difference, divisor] : cases) {
        SCOPED_TRACE(field.offset);
        image.disk->bytes = sound;
        const base::MutableBytes primary = superblock_of(image);
        field.set(primary, field.get(primary) / divisor + difference);
        expect_repaired(image, "süper blok yedeğiyle uyuşmuyor; blok 1025 üzerindeki yedek alındı");
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        EXPECT_EQ(image.get("/tree/sub/leaf"), "leaf");
        image.put("/tree/new", CONTENTS);
        EXPECT_TRUE(image.is_sound());
    }

    expect_descriptor_sizes_mended(image, sound, CONTENTS, [](uint16_t) {
        return std::string{"süper blok yedeğiyle uyuşmuyor; blok 1025 üzerindeki yedek alındı"};
    });
}

// A primary superblock that is no superblock at all: the volume mounts by its copy, says so, and the repair writes the
// copy back. Where the descriptors that the copy would read are gone too, as formatting another file system over
// the volume leaves it, the copy is not taken for an ext2 volume.
TEST_F(Ext2Check, APrimaryWithoutItsMagicIsReadAndMendedByTheCopy) {
    const std::vector<uint8_t> sound = image.disk->bytes;
    std::vector<uint8_t> random(superblock::SIZE);
    for (size_t index = 0; index < random.size(); ++index)
        random[index] = static_cast<uint8_t>(index * 167 + 13);
    for (const auto& filled :
         {std::vector<uint8_t>(superblock::SIZE, 0), std::vector<uint8_t>(superblock::SIZE, 0xFF), random}) {
        SCOPED_TRACE(filled[0]);
        image.disk->bytes = sound;
        base::copy(superblock_of(image), filled);
        EXPECT_EQ(image->copy_in_use(), "the superblock's copy in block 1025");
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        expect_repaired(image, "süper blok yedeğiyle uyuşmuyor; blok 1025 üzerindeki yedek alındı");
        EXPECT_EQ(image->copy_in_use(), "");
        EXPECT_EQ(image.get("/tree/sub/leaf"), "leaf");
    }

    image.disk->bytes = sound;
    std::ranges::fill(superblock_of(image), 0);
    std::ranges::fill(std::span{image.disk->bytes}.subspan(2 * 1024, 1024), 0);
    EXPECT_EQ(error_of(fs::open_file_system(std::make_shared<fs::Disk>(image.disk), support::FIXED_CLOCKS)),
              NotSupported);
    // Nor where the first sector is another file system's boot sector, whatever the old copies still show.
    image.disk->bytes = sound;
    std::ranges::fill(superblock_of(image), 0);
    std::ranges::copy(std::string_view{"FAT32   "}, image.disk->bytes.begin() + 82);
    image.disk->bytes[510] = 0x55;
    image.disk->bytes[511] = 0xAA;
    EXPECT_FALSE(fs::open_file_system(std::make_shared<fs::Disk>(image.disk), support::FIXED_CLOCKS));
}

// Without a copy of the superblock to take, the count of inodes is that of the groups' tables, and the first inode
// for files the classic one where the stored one is impossible or the root names an inode below it.
TEST_F(Ext2Check, WithoutACopyTheSuperblockIsMendedFromWhatTheVolumeBearsOut) {
    superblock::MAGIC.set(superblock_of(image, COPY), 0);
    const uint32_t inodes = 3 * superblock::INODES_PER_GROUP.get(superblock_of(image));
    const auto count = [&](uint32_t value) {
        return std::tuple{superblock::INODES_COUNT, value,
                          base::format("süper blok: inode sayısı {} (olması gereken {})", value, inodes)};
    };
    const auto first = [](uint32_t value) {
        return std::tuple{superblock::FIRST_INODE, value,
                          base::format("süper blok: ilk inode {} (olması gereken 11)", value)};
    };
    // A number to a group that disagrees with the count, by a block of the table either way: group 0's table and
    // inode bitmap bear out the count.
    const auto per_group = [&](uint32_t value) {
        return std::tuple{superblock::INODES_PER_GROUP, value,
                          base::format("süper blok: gruptaki inode sayısı {} (olması gereken {})", value, inodes / 3)};
    };
    const uint32_t inodes_per_block = 1024 / superblock::INODE_SIZE.get(superblock_of(image));
    const std::tuple<base::Field<uint32_t>, uint32_t, std::string> cases[] = {
        count(1),
        count(inodes - 1),
        count(inodes + 1),
        count(UINT32_MAX),
        first(0),
        first(5),
        first(UINT32_MAX),
        first(12),
        first(15), // the root names 11 to 15
        per_group(inodes / 3 + inodes_per_block),
        per_group(inodes / 3 - inodes_per_block),
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const auto& [field, value, finding] : cases) {
        SCOPED_TRACE(finding);
        image.disk->bytes = sound;
        field.set(superblock_of(image), value);
        expect_repaired(image, finding);
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        EXPECT_EQ(image.get("/tree/sub/leaf"), "leaf");
        image.put("/tree/new", CONTENTS);
        EXPECT_TRUE(image.is_sound());
    }

    // The descriptors of a volume without 64-bit block numbers are 32 bytes, whatever the size says.
    expect_descriptor_sizes_mended(
        image, sound, CONTENTS, [](uint16_t size) { return base::format("süper blok: tanım boyu {} geçersiz", size); });
}

// Other systems leave room after the descriptors for as many blocks as the superblock reserves, so a count that
// reaches into group 0's bitmaps makes them read the bitmaps as reserved: the copy is taken where there is one, or
// the count that the resize inode lists is written. A volume that cannot grow reserves none. A descriptor damaged
// into the reserved blocks is the damaged one, and the count stays.
TEST(Ext2CheckReservedDescriptors, ACountThatReachesIntoTheBitmapsIsDamage) {
    constexpr std::string_view JUDGE = "e2fsck -fn $IMAGE && ! e2fsck -fn $IMAGE | grep 'Fix?'";
    const Format revision_0_with_copies{"ext2_revision_0_groups", "mke2fs -qF -r 0 -b 1024 -g 1024 $IMAGE 3M", JUDGE,
                                        ""};
    const Format growable_one_group{"ext2_one_group", "mke2fs -qF -t ext2 -b 1024 -g 8192 -N 64 $IMAGE 7M", JUDGE, ""};
    const std::string CONTENTS(20'000, 'c');
    const std::string copy_taken = "süper blok yedeğiyle uyuşmuyor; blok 1025 üzerindeki yedek alındı";
    const auto counted = [](uint16_t count, uint16_t wanted) {
        return base::format("süper blok: ayrılmış tanım bloğu sayısı {} (olması gereken {})", count, wanted);
    };
    struct Case {
        const Format* format;
        uint16_t count;
        std::string finding;
    };
    const Case cases[] = {
        {&revision_0_with_copies, 1, copy_taken},
        {&revision_0_with_copies, 0xFFFF, copy_taken},
        {&EXT2_REVISION_0, 2, counted(2, 0)},
        {&EXT2_4K, 1, counted(1, 0)},               // one group, nothing reserved
        {&growable_one_group, 28, counted(28, 27)}, // one group, 27 reserved
        {&growable_one_group, 0xFFFF, counted(0xFFFF, 27)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.finding);
        Image image{*each.format};
        image.put("/file", CONTENTS);
        superblock::RESERVED_DESCRIPTOR_BLOCKS.set(superblock_of(image), each.count);
        expect_repaired(image, each.finding);
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        image.put("/new", CONTENTS);
        EXPECT_TRUE(image.is_sound());
    }

    for (const Format* format : {&EXT2, &growable_one_group}) {
        SCOPED_TRACE(format->name);
        Image image{*format};
        image.put("/file", CONTENTS);
        const uint16_t count = superblock::RESERVED_DESCRIPTOR_BLOCKS.get(superblock_of(image));
        image.debugfs("set_bg 0 inode_table 5");
        expect_repaired(image, "grup 0: tanımı");
        EXPECT_EQ(superblock::RESERVED_DESCRIPTOR_BLOCKS.get(superblock_of(image)), count);
        EXPECT_TRUE(image.get("/file") == CONTENTS);
    }
}

TEST_F(Ext2Check, KeepsTheSuperblockWhenOnlyItsCopyIsDamaged) {
    for (const auto field : {superblock::INODES_PER_GROUP, superblock::INODES_COUNT, superblock::BLOCKS_COUNT}) {
        SCOPED_TRACE(field.offset);
        Image fresh{EXT2};
        fresh.put("/file", CONTENTS);
        const base::MutableBytes copy = superblock_of(fresh, COPY);
        field.set(copy, field.get(copy) - 8);
        std::string said;
        EXPECT_TRUE(fs_test::check(fresh, false, said).clean()) << said;
        EXPECT_TRUE(fresh.get("/file") == CONTENTS);
    }
}

// Feature bits that the driver does not act on, but that another writer would: on revision 0 none count, and a file
// of 2 GiB gets the feature for it.
TEST(Ext2CheckFeatures, BitsTheDriverIgnoresAreClearedAndUnknownOnesDecline) {
    struct Case {
        const Format* format;
        size_t offset;
        uint32_t bits;
        std::string_view finding;
    };
    const Case cases[] = {
        {&EXT2_REVISION_0, 100, 0x4, "sürüm 0 birimde özellik alanları dolu"},
        {&EXT2_REVISION_0, 96, 0x20000, "sürüm 0 birimde özellik alanları dolu"},
        {&EXT2_REVISION_0, 92, 0x1, "sürüm 0 birimde özellik alanları dolu"},
        // Not a bit that is added but one that is lost: copies only in groups 0, 1 and 3.
        {&EXT2, 100, 0, "yedekler yalnız seyrek gruplarda"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.finding);
        Image image{*each.format};
        image.put("/file", "kept");
        const base::MutableBytes primary = superblock_of(image);
        const base::Field<uint32_t> field{each.offset};
        const uint32_t stored = field.get(primary);
        field.set(primary, each.bits ? stored | each.bits : stored & ~superblock::READ_ONLY_SPARSE_SUPER);
        expect_repaired(image, each.finding);
        EXPECT_EQ(image.get("/file"), "kept");
    }

    // Blocks of attributes are kept, and so is the feature that they belong to.
    Image attributes{EXT2};
    attributes.put("/file", "kept");
    attributes.debugfs("ea_set file user.note " + std::string(300, 'v'));
    const base::MutableBytes primary = superblock_of(attributes);
    superblock::COMPATIBLE_FEATURES.set(primary, superblock::COMPATIBLE_FEATURES.get(primary) & ~0x8u);
    expect_repaired(attributes, "öznitelik blokları var ama özelliği işaretli değil");
    EXPECT_TRUE(attributes.run("debugfs -R 'ea_get file user.note' $IMAGE")) << attributes.output;
    EXPECT_TRUE(attributes.output.contains(std::string(300, 'v'))) << attributes.output;

    // Revision 0 has no feature for it: the volume becomes revision 1, and the file keeps its size.
    Image old{EXT2_REVISION_0};
    old.put("/file", "kept");
    old.debugfs("sif file size 0x80000004");
    expect_repaired(old, "büyük dosya özelliği işaretli değil");
    EXPECT_EQ(superblock::REVISION.get(superblock_of(old)), 1u);
    EXPECT_EQ(old->stat("/file").value().size, 0x80000004u);

    // What the checker does not know, a look and a repair name and leave as they are: a compatible feature, which the
    // driver still writes, and a read-only one, which it does not.
    struct Unknown {
        base::Field<uint32_t> field;
        uint32_t bits;
        std::string_view said;
    };
    const Unknown unknown[] = {
        {superblock::COMPATIBLE_FEATURES, 0x1000, "bilinmeyen uyumlu özellikler orphan_file; birim denetlenmedi"},
        {superblock::COMPATIBLE_FEATURES, 0x80000040, "bilinmeyen uyumlu özellikler lazy_bg, 0x80000000;"},
        {superblock::READ_ONLY_FEATURES, 0x400, "bilinmeyen salt okunur özellikler metadata_csum; birim salt okunur"},
    };
    for (const Unknown& each : unknown) {
        SCOPED_TRACE(each.said);
        Image image{EXT2};
        image.put("/file", "kept");
        each.field.set(superblock_of(image), each.field.get(superblock_of(image)) | each.bits);
        image.unmount();
        const std::vector<uint8_t> before = image.disk->bytes;
        for (const bool repair : {false, true}) {
            std::string said;
            const auto checked = image->check([&](std::string_view line) { said.append(line).append("\n"); }, repair);
            EXPECT_EQ(error_of(checked), fs::message(NotSupported));
            // One line, and no pass after it.
            EXPECT_TRUE(said.contains(each.said) && std::ranges::count(said, '\n') == 1) << said;
        }
        EXPECT_TRUE(image.disk->bytes == before) << "a declined volume was written";
        EXPECT_EQ(image.get("/file"), "kept");
    }
}

// A "." grown over its neighbours up to the middle of a name, whose bytes then read as a record of their own.
TEST_F(Ext2Check, ADotGrownIntoANameGivesItBack) {
    image.debugfs("mkdir a\nmkdir a/b\n");
    image.put("/a/small", "small");
    image.unmount();
    const size_t name = image.find("small");
    ASSERT_EQ(name % 1024, 44u);
    Record::set_length(std::span{image.disk->bytes}.subspan(name - 44), 44);
    expect_repaired(image, "'.' kaydının türü, dolgusu ya da uzunluğu bozuk");
    EXPECT_EQ(image.get("/a/small"), "small");
    EXPECT_EQ(image.names("/a"), (std::vector<std::string>{"b", "small"}));
}

// A second name for a directory, met before the one that its ".." names: the first met is the one that goes.
TEST_F(Ext2Check, KeepsTheNameThatADirectorysParentGives) {
    ASSERT_TRUE(image->create("/late/inner", fs::Kind::Directory, OWNER));
    image.put("/late/inner/kept", "kept");
    image.debugfs("ln late/inner tree/again");
    expect_repaired(image, "birden fazla yerde bağlı");
    EXPECT_EQ(image.get("/late/inner/kept"), "kept");
    EXPECT_EQ(error_of(image->open("/tree/again")), NotFound);
}

// The walk costs the same for each directory however deep it lies: a walk that climbed to the root from each one, or
// started again from the root for each, would take minutes here.
TEST(Ext2CheckDepth, ATreeThirtyThousandDeepIsCheckedAndMended) {
    constexpr int DEPTH = 30'000;
    const Format deep{"ext2_deep", "mke2fs -qF -t ext2 -b 1024 -I 128 -N 30100 $IMAGE 48M",
                      "e2fsck -fn $IMAGE && ! e2fsck -fn $IMAGE | grep 'Fix?'", ""};
    Image image{deep};
    std::string commands;
    for (int level = 0; level < DEPTH; ++level)
        commands += "mkdir d\ncd d\n";
    image.debugfs(commands + "write /dev/null leaf\n");
    std::string said;
    EXPECT_TRUE(fs_test::check(image, false, said).clean()) << said.substr(0, 1000);

    // Cut off halfway down: the lower half comes back in /lost+found, whole.
    commands.clear();
    for (int level = 0; level < DEPTH / 2; ++level)
        commands += "cd d\n";
    image.debugfs(commands + "unlink d\n");
    expect_repaired(image, "1 bağlantısız inode bulundu");
    EXPECT_EQ(fs_test::check(image, false, said).directories, DEPTH + 2);
}

// Attributes kept in 256-byte inodes, access lists among them, are sound as written; an impossible value size lets
// them go, and the file stays.
TEST(Ext2CheckAttributes, AttributesInTheInodeAreKeptOrLetGoOfWhole) {
    const Format large{"ext2_large_inodes", "mke2fs -qF -t ext2 -b 1024 -I 256 -N 64 $IMAGE 3M",
                       "e2fsck -fn $IMAGE && ! e2fsck -fn $IMAGE | grep 'Fix?'", ""};
    Image image{large};
    image.put("/file", "kept");
    image.debugfs("ea_set file user.note inline\n");
    std::string said;
    EXPECT_TRUE(fs_test::check(image, false, said).clean()) << said;

    image.unmount();
    const Group first = Group::parse(std::span{image.disk->bytes}.subspan(2 * 1024, Group::SIZE));
    const size_t record = first.inode_table * 1024 + (12 - 1) * 256;
    const size_t start = record + 128 + le16(image.disk->bytes, record + 128);
    ASSERT_EQ(le32(image.disk->bytes, start), 0xEA020000u);
    put32(image.disk->bytes, start + 4 + 8, 3'003'121'670); // the first entry's value size
    expect_repaired(image, "inode 12: inode içindeki öznitelikler bozuk; silindi");
    EXPECT_EQ(image.get("/file"), "kept");
}

// A directory with more subdirectories than a link count may say needs a feature that this driver does not write:
// the check names it and the repair writes nothing; with the feature the volume is declined by its name instead.
TEST(Ext2CheckLinks, ADirectoryOfMoreLinksThanOthersHoldIsDeclinedByTheFeature) {
    const Format wide{"ext2_wide", "mke2fs -qF -t ext2 -b 1024 -I 128 -N 65100 -O ^dir_nlink $IMAGE 100M",
                      "e2fsck -fn $IMAGE && ! e2fsck -fn $IMAGE | grep 'Fix?'", ""};
    Image image{wide};
    ASSERT_TRUE(image->create("/d", fs::Kind::Directory, OWNER));
    for (int number = 0; number < 65'001; ++number)
        ASSERT_TRUE(image->create(base::format("/d/{}", number), fs::Kind::Directory, OWNER)) << number;
    const std::string finding = "dizinin 65000 üzerinde bağlantısı var; bunu tutacak DIR_NLINK özelliği desteklenmiyor";
    std::string said;
    EXPECT_FALSE(fs_test::check(image, false, said).clean());
    EXPECT_TRUE(said.contains(finding)) << said.substr(0, 1000);
    const std::vector<uint8_t> before = image.disk->bytes;
    const fs::CheckReport repaired = fs_test::check(image, true, said);
    EXPECT_GT(repaired.unrepaired, 0u);
    EXPECT_TRUE(image.disk->bytes == before) << "the repair declined, but wrote";
    const size_t line = said.find("onarılamadı: inode ");
    ASSERT_NE(line, std::string::npos) << said.substr(0, 1000);
    EXPECT_TRUE(std::string_view{said}.substr(line, said.find('\n', line) - line).ends_with(finding)) << said;

    image.debugfs("sif d links_count 1\nfeature dir_nlink\n");
    said.clear();
    const auto declined = image->check([&](std::string_view line) { said.append(line).append("\n"); }, false);
    EXPECT_EQ(error_of(declined), fs::message(fs::FsError::NotSupported));
    EXPECT_FALSE(said.contains(finding)) << said.substr(0, 1000);
    EXPECT_TRUE(said.contains("bilinmeyen salt okunur özellikler dir_nlink")) << said.substr(0, 1000);
}

// On a volume of one group there is no copy of the descriptor: what it lost is put back where the layout has it.
TEST(Ext2CheckDescriptors, ADescriptorWithoutACopyIsMendedFromTheLayout) {
    expect_each_repaired(EXT2_4K,
                         {"set_bg 0 block_bitmap 0", "set_bg 0 inode_bitmap 9000", "set_bg 0 inode_table 1",
                          "set_bg 0 inode_table 3", "set_bg 0 block_bitmap 4"},
                         "grup 0: tanımı bozuk");

    // Where no place holds the root, nothing tells where the tables lie: the repair says so and changes nothing.
    Image image{EXT2_4K};
    image.debugfs("sif <2> mode 0\nset_bg 0 inode_table 1");
    const std::vector<uint8_t> damaged = image.disk->bytes;
    std::string said;
    const auto repaired = image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
    EXPECT_FALSE(repaired);
    EXPECT_TRUE(said.contains("onarılamadı: grup 0: tanımı bozuk")) << said;
    EXPECT_TRUE(image.disk->bytes == damaged);
}

// A block of attributes whose entries are damaged is let go of; the file keeps its contents.
TEST_F(Ext2Check, LetsGoOfDamagedAttributes) {
    image.debugfs("ea_set file user.note " + std::string(300, 'v'));
    ASSERT_TRUE(image.run("debugfs -R 'stat file' $IMAGE"));
    const size_t at = image.output.find("File ACL: ");
    ASSERT_NE(at, std::string::npos) << image.output;
    const std::string block =
        image.output.substr(at + 10, image.output.find_first_not_of("0123456789", at + 10) - at - 10);
    const std::vector<uint8_t> sound = image.disk->bytes;
    // The hash of the first entry, its value's place, its value's size, and its name's length.
    for (const char* damage : {"-o 44 -l 1 -p 0x55", "-o 35 -l 1 -p 0", "-o 41 -l 1 -p 0x10", "-o 32 -l 1 -p 0xff"}) {
        SCOPED_TRACE(damage);
        image.disk->bytes = sound;
        image.debugfs(base::format("zap_block {} {}", damage, block));
        expect_repaired(image, "inode 15: 1 geçersiz blok işaretçisi");
        EXPECT_TRUE(image.get("/file") == CONTENTS);
    }
}

TEST_F(Ext2Check, RemovesAnEntryBeyondTheLastInode) {
    image.put("/doomed", "");
    image.unmount();
    Record::INODE.set(std::span{image.disk->bytes}.subspan(image.find("doomed") - Record::HEADER_SIZE), UINT32_MAX);

    check(true);
    EXPECT_TRUE(said.contains("inode 2: 'doomed' geçersiz inode 4294967295 gösteriyor")) << said;
    EXPECT_TRUE(image.is_sound());
}

TEST_F(Ext2Check, CopiesASharedBlockForTheLaterClaim) {
    image.debugfs("sif tree/sub/leaf block[0] 2\nsif file block[3] 1002");
    const std::string file_block = image.get("/file").value().substr(3 * 1024, 1024);
    check(true);
    EXPECT_TRUE(said.contains("blok 2 birden fazla yerde kullanılıyor (inode 16)")) << said;
    EXPECT_TRUE(check(false).clean()) << said;
    EXPECT_TRUE(image.is_sound());

    // The first claim keeps the block, and the later one a copy, so that neither can write into the other.
    const fs::NodeHandle leaf = image->open("/tree/sub/leaf").value();
    ASSERT_TRUE(image->write(*leaf, 0, base::as_bytes("LEAF")));
    EXPECT_TRUE(image.is_sound());
    EXPECT_EQ(image.get("/file").value().substr(3 * 1024, 1024), file_block);
}

// A later claim of an indirect block gets a copy of it too, and keeps all below it: whether the earlier claim is
// another indirect block or, damaged, takes it for data.
TEST_F(Ext2Check, CopiesASharedIndirectBlockForTheLaterClaim) {
    ASSERT_TRUE(image.run("debugfs -R 'stat file' $IMAGE"));
    const size_t at = image.output.find("(IND):");
    ASSERT_NE(at, std::string::npos) << image.output;
    const std::string indirect =
        image.output.substr(at + 6, image.output.find_first_not_of("0123456789", at + 6) - at - 6);
    struct Case {
        std::string damage;
        const char* later; // the inode that claims the block after the other
    };
    const Case cases[] = {
        // The file claims it first, as its indirect block; then a leaf, as its own.
        {base::format("sif tree/sub/leaf block[IND] {}\nsif tree/sub/leaf size 300000", indirect), "16"},
        // A directory claims it first, as a block of names; then the file, as its indirect block.
        {base::format("sif late block[1] {}\nsif late size 2048", indirect), "15"},
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.damage);
        image.disk->bytes = sound;
        image.debugfs(test.damage);
        check(true);
        EXPECT_TRUE(
            said.contains(base::format("blok {} birden fazla yerde kullanılıyor (inode {})", indirect, test.later)))
            << said;
        EXPECT_TRUE(check(false).clean()) << said;
        EXPECT_TRUE(image.is_sound());
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        EXPECT_EQ(image.get("/tree/sub/leaf")->substr(0, 4), "leaf");
    }
}

// A block of names taken for an indirect block, as a damaged pointer of an empty directory makes it: its bytes are
// no pointers, and what they would name belongs to others. The pointer is let go of, and nothing else changes.
TEST_F(Ext2Check, LetsGoOfABlockOfNamesTakenForAnIndirectBlock) {
    ASSERT_TRUE(image.run("debugfs -R 'bmap tree 0' $IMAGE 2>/dev/null"));
    const std::string names = image.output.substr(0, image.output.find_first_not_of("0123456789"));
    ASSERT_FALSE(names.empty()) << image.output;

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const std::string_view pointer : {"IND", "DIND", "TIND"}) {
        SCOPED_TRACE(pointer);
        image.disk->bytes = sound;
        image.debugfs(base::format("sif lost+found block[{}] {}", pointer, names));
        EXPECT_EQ(check(false).problems, 1) << said;
        expect_repaired(image, base::format("inode 11: blok {} işaretçi bloğu değil", names));
        EXPECT_TRUE(image.get("/file") == CONTENTS);
        EXPECT_EQ(image.get("/tree/sub/leaf"), "leaf");
        image.put("/lost+found/new", CONTENTS);
        EXPECT_TRUE(image.is_sound());
    }
}

TEST_F(Ext2Check, ReplacesALostAndFoundThatIsAFile) {
    ASSERT_TRUE(image->remove("/lost+found"));
    image.put("/lost+found", "in the way");
    image.debugfs("unlink file");
    check(true);
    EXPECT_TRUE(said.contains("'lost+found'")) << said;

    EXPECT_TRUE(image.get("/lost+found/#15") == CONTENTS);
    EXPECT_EQ(image.names("/lost+found").size(), 2);
    EXPECT_EQ(image.get("/lost+found/#11"), "in the way");
    EXPECT_TRUE(check(false).clean()) << said;
    EXPECT_TRUE(image.is_sound());
}

TEST_F(Ext2Check, ADirectoryThatCannotBeReadIsReportedAndWhatItNamesIsLeftAlone) {
    image.put("/tree/unreadable", "kept");
    const uint64_t sector = image.find("unreadable") / 1024 * 2;
    image.unmount();
    image.disk->fails = [&](auto transfer) {
        return !transfer.write && transfer.lba <= sector && sector < transfer.lba + transfer.count;
    };

    // Its entries are unknown, so what they name looks unattached and their link counts too high: neither is
    // acted on, and the repair says that it could not finish.
    const CheckReport report = check(true);
    EXPECT_TRUE(said.contains("inode 13: dizin okunamadı (bozuk)")) << said;
    EXPECT_TRUE(said.contains("onarılamadı: inode 13: dizin okunamadı (bozuk)")) << said;
    EXPECT_NE(report.unrepaired, 0);

    image.disk->fails = nullptr;
    EXPECT_TRUE(image.is_sound()) << image.output;
    EXPECT_EQ(image.get("/tree/unreadable"), "kept");
    EXPECT_EQ(image.get("/tree/sub/leaf"), "leaf");
    EXPECT_TRUE(check(false).clean()) << said;
}

// With every inode taken, /lost+found cannot be made again for a file that lost its name: it goes to the root, as
// e2fsck places it. (A root without room either is the one case left, where the repair says why and writes nothing.)
TEST_F(Ext2Check, WithoutRoomForLostAndFoundAFileGoesToTheRoot) {
    image.debugfs("rmdir lost+found\nunlink file");
    for (int number = 0; image->create(base::format("/f{}", number), fs::Kind::File, OWNER); ++number) {
    }

    const CheckReport report = check(true);
    EXPECT_EQ(report.unrepaired, 0) << said;
    EXPECT_TRUE(said.contains("/lost+found için yer yok; bağlantısız dosyalar kök dizine taşındı")) << said;
    EXPECT_TRUE(image.is_sound());
    EXPECT_EQ(image->open("/lost+found").error(), NotFound);
    EXPECT_EQ(image.get("/#15"), CONTENTS);
}

} // namespace
} // namespace fs_test
