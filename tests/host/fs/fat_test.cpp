// FAT32 and exFAT beyond the random runs: names, what other systems write, full volumes and damage.
#include "base/format.h"
#include "fs/exfat/exfat.h"
#include "fs/exfat/layout.h"
#include "fs/fat32/layout.h"
#include "fs/fat32/names.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

using enum fs::FsError;
using Names = std::vector<std::string>;

base::MutableBytes bytes_at(Image& image, size_t position) {
    image.unmount();
    return std::span{image.disk->bytes}.subspan(position);
}

class FatFamily : public testing::TestWithParam<Format> {
protected:
    Image image{GetParam()};
};

TEST_P(FatFamily, RenameNeedsNoFreeSpace) {
    image.put("/old", std::string(50'000, 'o'));
    image.put("/new", std::string(90'000, 'n'));
    image.fill_up("/ballast");
    ASSERT_EQ(image->capacity()->free_bytes, 0);

    EXPECT_TRUE(image->rename("/new", "/OLD"));
    EXPECT_EQ(image.names("/"), (Names{"OLD", "ballast"}));
    EXPECT_TRUE(image.get("/old") == std::string(90'000, 'n'));
    EXPECT_TRUE(image.is_sound());
}

TEST_P(FatFamily, ARenameOfCaseAloneKeepsTheFile) {
    image.put("/ça.txt", "kept");
    EXPECT_TRUE(image->rename("/ça.txt", "/çA.TXT"));
    EXPECT_EQ(image.names("/"), Names{"ça.txt"});
    EXPECT_TRUE(image->rename("/ça.txt", "/Ça.txt"));
    EXPECT_EQ(image.get("/Ça.txt"), "kept");
}

TEST_P(FatFamily, RefusedRequestsTakeNothing) {
    const auto file = image.put("/Readme.txt", "");
    const std::vector<uint8_t> before = image.disk->bytes;

    for (const uint64_t offset : {uint64_t{4} << 20, (uint64_t{1} << 32) - 1, UINT64_MAX})
        EXPECT_EQ(error_of(image->write(*file, offset, base::as_bytes("x"))), NoSpace);
    for (const std::string& name : {std::string(256, 'n'), std::string{"a:b"}, std::string{"a\"b"}, std::string{".."}})
        EXPECT_EQ(error_of(image->create("/" + name, fs::Kind::Directory, OWNER)), InvalidPath) << name;
    EXPECT_EQ(error_of(image->create("/README.TXT", fs::Kind::File, OWNER)), Exists);
    EXPECT_TRUE(image.disk->bytes == before);
}

TEST_P(FatFamily, AppendingCostsTheSameAtEverySize) {
    const auto file = image.put("/log", "");
    std::vector<int> transfers;
    image.disk->fails = [&](auto) { return ++transfers.back() < 0; };
    for (uint64_t chunk = 0; chunk < 40; ++chunk) {
        transfers.push_back(0);
        ASSERT_TRUE(image->write(*file, chunk * 65536, std::vector<uint8_t>(65536)));
    }
    EXPECT_LE(std::ranges::max(transfers), 10);
}

// Both formats hold a name of up to 255 UTF-16 units, whatever its length in UTF-8: such a name is made, listed,
// opened and removed, and one unit more is refused with nothing written.
TEST_P(FatFamily, NamesAreCountedInUtf16Units) {
    const auto repeated = [](std::string_view text, int count) {
        std::string name;
        for (int time = 0; time < count; ++time)
            name += text;
        return name;
    };
    const std::string clefs = repeated("\U0001D11E", 127); // four bytes and two units each
    const std::pair<std::string, bool> names[] = {
        {repeated("ş", 255), true}, // 510 bytes
        {clefs + "a", true},        // 509 bytes
        {clefs + "ab", false},
        {std::string(255, 'n'), true},
        {repeated("ş", 256), false},
    };
    for (const auto& [name, fits] : names) {
        SCOPED_TRACE(base::format("{} bytes", name.size()));
        for (const fs::Kind kind : {fs::Kind::File, fs::Kind::Directory}) {
            const std::vector<uint8_t> before = (image.unmount(), image.disk->bytes);
            const auto made = image->create("/" + name, kind, OWNER);
            if (!fits) {
                EXPECT_EQ(error_of(made), InvalidPath);
                EXPECT_TRUE((image.unmount(), image.disk->bytes == before));
                continue;
            }
            ASSERT_TRUE(made) << fs::message(made.error());
            EXPECT_EQ(image.names("/"), Names{name});
            EXPECT_TRUE(image.is_sound());
            EXPECT_TRUE(image->open("/" + name));
            EXPECT_TRUE(image->remove("/" + name));
            EXPECT_EQ(image.names("/"), Names{});
        }
    }
}

// The mark is on the disk from a mount's first change to its end, in every FAT copy of FAT32 and in exFAT's boot
// sector but not its copy, and the flags beside it stay as another system left them: on FAT32 that the last mount met
// disk errors, on exFAT that the media failed. A mount that only looks leaves the volume as it was, byte for byte; a
// check of the mount that set the mark finds nothing. Taken while mounted, the volume is found in use: the host's
// checker says so of FAT32 (fsck.exfat -n says nothing of the mark), and the next mount's check mends it.
TEST_P(FatFamily, IsMarkedInUseFromItsFirstChangeToItsEnd) {
    constexpr uint32_t MEDIA_FAILURE = 0x0004;
    const Format& format = GetParam();
    const auto words = [&] { return mark_words(format, image.disk->bytes); };
    image.put("/kept", "kept");
    image.unmount();
    const std::vector<uint32_t> whole =
        flipped(format, words(), format.name == "exfat" ? MEDIA_FAILURE : fs::fat32::NO_ERRORS_FLAG);
    const std::vector<uint32_t> marked = flipped(format, whole, in_use_flag(format).flag);
    set_mark_words(format, image.disk->bytes, whole);
    const std::vector<uint8_t> before = image.disk->bytes;

    std::string said;
    EXPECT_EQ(image.get("/kept"), "kept");
    EXPECT_EQ(image.names("/"), Names{"kept"});
    EXPECT_TRUE(image->capacity());
    EXPECT_TRUE(check(image, false, said).clean()) << said;
    EXPECT_FALSE(image->found_in_use());
    image.unmount();
    EXPECT_TRUE(image.disk->bytes == before);

    EXPECT_TRUE(image->create("/new", fs::Kind::File, OWNER));
    EXPECT_EQ(words(), marked);
    for (const bool repair : {false, true})
        EXPECT_TRUE(check(image, repair, said).clean()) << said;
    EXPECT_TRUE(image->remove("/new"));
    EXPECT_EQ(words(), marked);

    image.pull();
    if (format.name == "fat32") {
        EXPECT_FALSE(image.is_sound());
        EXPECT_TRUE(image.output.contains("Dirty bit is set")) << image.output;
    }
    EXPECT_TRUE(image->found_in_use());
    const fs::CheckReport mended = check(image, true, said);
    EXPECT_EQ(std::tuple(mended.findings(), mended.fixes, mended.unrepaired), std::tuple(1u, 1u, 0u)) << said;
    EXPECT_TRUE(said.contains("birim kirli işaretli")) << said;
    EXPECT_EQ(words(), whole);

    image.put("/again", "again");
    EXPECT_EQ(words(), marked);
    image.unmount();
    EXPECT_EQ(words(), whole);
    EXPECT_TRUE(image.is_sound());
}

// A volume that is read by its boot sector's copy, since the first is damaged, is neither marked nor found in use: its
// mark stays as another system left it, for the repair that writes the first sector back.
TEST_P(FatFamily, AVolumeReadByItsCopyIsNeverMarked) {
    const Format& format = GetParam();
    for (const bool left_in_use : {false, true}) {
        image.unmount();
        const std::vector<uint32_t> words = mark_words(format, image.disk->bytes);
        if (marked_in_use(format, image.disk->bytes) != left_in_use)
            set_mark_words(format, image.disk->bytes, flipped(format, words, in_use_flag(format).flag));
        const std::vector<uint32_t> left = mark_words(format, image.disk->bytes);
        // Boot code on exFAT, which its checksum covers; the signature on FAT32.
        image.disk->bytes[format.name == "exfat" ? 120 : 510] ^= 0xFF;

        EXPECT_FALSE(image->copy_in_use().empty());
        EXPECT_FALSE(image->found_in_use());
        image.put(base::format("/new{}", left_in_use), "new");
        EXPECT_EQ(mark_words(format, image.disk->bytes), left);
        image.unmount();
        EXPECT_EQ(mark_words(format, image.disk->bytes), left);
        image.disk->bytes[format.name == "exfat" ? 120 : 510] ^= 0xFF;
    }
}

INSTANTIATE_TEST_SUITE_P(, FatFamily, testing::Values(FAT32, EXFAT), testing::PrintToStringParamName());

TEST(FatTime, PacksLocalTime) {
    EXPECT_EQ(fs::fat::fat_time(std::nullopt).joined(), 0x00210000);
    EXPECT_EQ(fs::fat::fat_time(base::CivilTime{2024, 5, 17, 13, 45, 59}).joined(), 0x58B16DBD);
}

TEST(Fat32Names, AliasesAndExactNames) {
    using namespace fs::fat32;
    const std::tuple<const char*, unsigned, const char*> aliases[] = {
        {"My Document.docx", 1, "MYDOCU~1.DOC"},
        {"My Document.docx", 10, "MYDOC~10.DOC"},
        {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
        {".bashrc", 1, "BASHRC~1"},
        {"çığ.txt", 1, "F~1.TXT"},
        {"ışık.txt", 1, "K~1.TXT"},
    };
    for (const auto& [name, number, alias] : aliases)
        EXPECT_EQ(short_name_text(short_name_candidate(name, number)), alias);

    for (const char* name : {"readme.txt", "LONGNAME1.TXT", "X.Y.Z", ".PROFILE", "ABC.HTML"})
        EXPECT_FALSE(exact_short_name(name)) << name;
    EXPECT_EQ(short_name_text(*exact_short_name("ABC.")), "ABC");
    EXPECT_EQ(short_name_text(*exact_short_name("FOO.TXT"), short_slot::LOWER_CASE_BASE), "foo.TXT");
    EXPECT_EQ(short_name_text({0x05, 'B', ' ', ' ', ' ', ' ', ' ', ' ', 'C', ' ', ' '}), "åB.C");
}

// Short names that are not UTF-8 are read in code page 857, where it and 437 disagree too (0x8D, 0x98, 0x9E).
TEST(Fat32Names, CodePageShortNames) {
    using namespace fs::fat32;
    const std::tuple<ShortName, uint8_t, const char*> names[] = {
        {{'K', 'L', 'A', 'S', 0x99, 'R', '_', '1', ' ', ' ', ' '}, short_slot::LOWER_CASE_BASE, "klasör_1"},
        {{'I', 0x80, 'E', 'R', 'I', 'K', ' ', ' ', 'T', 'X', 'T'}, 0x18, "içerik.txt"},
        {{0x9E, 'E', 'K', 'E', 'R', ' ', ' ', ' ', 0x8D, 0x98, ' '}, 0, "ŞEKER.ıİ"},
        {{0x98, 0x9E, 0xA6, 0x9A, ' ', ' ', ' ', ' ', ' ', ' ', ' '}, short_slot::LOWER_CASE_BASE, "işğü"},
        {{'A', 0xD5, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 0, "A\uFFFD"},
        {{0xC3, 0x96, 'Z', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, short_slot::LOWER_CASE_BASE, "Öz"}, // UTF-8
    };
    for (const auto& [stored, flags, shown] : names)
        EXPECT_EQ(short_name_text(stored, flags), shown);
}

// An older system's stick, written by mtools in code page 857: names that fit 8.3 get no long name.
TEST(Fat32Names, ReachesEverythingBelowACodePageName) {
    Image image{FAT32_LARGE};
    ASSERT_TRUE(image.run(
        "printf 'default_codepage=857\\n' > rc && export MTOOLSRC=rc && echo merhaba > f && "
        "mmd -i $IMAGE ::klasör_1 && mmd -i $IMAGE ::klasör_1/alt && mcopy -i $IMAGE f ::klasör_1/içerik.txt && "
        "mcopy -i $IMAGE f ::klasör_1/alt/ŞEKER.TXT"));
    ASSERT_TRUE(base::as_text(image.disk->bytes).contains("KLAS\x99R_1   \x10\x08")) << "a short name alone";
    EXPECT_EQ(image.names("/"), (Names{"klasör_1"}));
    EXPECT_EQ(image.names("/KLASöR_1"), (Names{"alt", "içerik.txt"}));
    EXPECT_EQ(image.get("/klasör_1/alt/ŞEKER.TXT"), "merhaba\n");

    image.put("/klasör_1/alt/yeni ğ.txt", "yeni");
    EXPECT_TRUE(image.is_sound());
    EXPECT_TRUE(image.run("MTOOLSRC=rc mtype -i $IMAGE '::klasör_1/alt/yeni ğ.txt' | grep -x yeni"));
}

// A long name of more than 255 bytes that mtools wrote, and the 8.3 aliases that stand beside long names, open the
// entry, in a small folder and in one large enough to keep an index of its names.
TEST(Fat32Names, LongNamesOthersWroteAndTheirAliasesOpen) {
    Image image{FAT32_LARGE};
    // 258 bytes; mtools garbles the end of longer names.
    std::string long_name;
    for (int count = 0; count < 128; ++count)
        long_name += "ş";
    long_name += "ab";
    ASSERT_TRUE(image.run(base::format("echo merhaba > f && mmd -i $IMAGE ::büyük && "
                                       "mcopy -i $IMAGE f '::{}' && mcopy -i $IMAGE f '::Uzun bir ad.txt' && "
                                       "mcopy -i $IMAGE f '::büyük/Uzun bir ad.txt'",
                                       long_name)));
    for (int number = 0; number < 200; ++number)
        image.put(base::format("/büyük/{:03} şarkı.mp3", number), "");
    const Names listed = image.names("/");
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_TRUE(std::ranges::contains(listed, long_name));
    EXPECT_EQ(image.get("/" + long_name), "merhaba\n");

    for (const char* folder : {"", "/büyük"}) {
        SCOPED_TRACE(folder);
        for (const char* alias : {"UZUNBI~1.TXT", "uzunbi~1.txt"})
            EXPECT_EQ(image.get(base::format("{}/{}", folder, alias)), "merhaba\n") << alias;
        EXPECT_EQ(error_of(image->open(base::format("{}/UZUNBI~2.TXT", folder))), NotFound);
        EXPECT_EQ(error_of(image->create(base::format("{}/UZUNBI~1.TXT", folder), fs::Kind::File, OWNER)), Exists);
        EXPECT_TRUE(image->remove(base::format("{}/UZUNBI~1.TXT", folder)));
        EXPECT_EQ(error_of(image->open(base::format("{}/Uzun bir ad.txt", folder))), NotFound);
    }
    EXPECT_TRUE(image->remove("/" + long_name));
    EXPECT_EQ(image.names("/"), Names{"büyük"});
    EXPECT_TRUE(image.is_sound());
}

TEST(Fat32Names, NoTwoEntriesShareAShortName) {
    Image image{FAT32_LARGE};
    image.put("/ABC", "");
    for (int number = 0; number < 12; ++number)
        image.put(base::format("/My Document {}.docx", number), "");

    EXPECT_EQ(error_of(image->create("/MYDOCU~1.DOC", fs::Kind::File, OWNER)), Exists);
    EXPECT_EQ(error_of(image->create("/ABC.", fs::Kind::File, OWNER)), Exists);
    EXPECT_TRUE(image.is_sound());
    EXPECT_TRUE(image.run("mdir -i $IMAGE | grep 'MYDOC~12 DOC *0 2024-05-17  13:45  My Document 11.docx'"));
}

// What mkfs.fat counts becomes "unknown" at the first change of the FAT, and a change that is refused keeps it.
TEST(Fat32Info, ChangesMarkTheFreeCountUnknown) {
    for (const Format* format : {&FAT32, &FAT32_4K}) {
        Image image{*format};
        const size_t sector_bytes = format == &FAT32 ? 512 : 4096;
        const auto hints = [&] { return base::load_le<uint64_t>(image.disk->bytes, sector_bytes + 488); };
        const uint64_t made = hints();
        ASSERT_NE(made, UINT64_MAX) << format->name;

        EXPECT_EQ(error_of(image->create("/a:b", fs::Kind::File, OWNER)), InvalidPath);
        const fs::NodeHandle file = image.put("/file", "");
        EXPECT_EQ(hints(), made) << "a slot is no change of the FAT";
        EXPECT_EQ(error_of(image->write(*file, 0, std::vector<uint8_t>(8 << 20))), NoSpace);
        EXPECT_EQ(hints(), made);
        EXPECT_EQ(image->write(*file, 0, base::as_bytes("x")), 1u);
        EXPECT_EQ(hints(), UINT64_MAX);
        EXPECT_TRUE(image.is_sound());
    }
}

TEST(Fat32Names, HonoursAttributesThatOthersSet) {
    Image image{FAT32_LARGE};
    ASSERT_TRUE(image.run("echo x > f && for name in locked system hidden; do mcopy -i $IMAGE f ::$name; done && "
                          "mattrib -i $IMAGE +r ::locked && mattrib -i $IMAGE +s ::system ::hidden && "
                          "mattrib -i $IMAGE +h ::hidden"));
    EXPECT_EQ(image->label(), "DATA");
    EXPECT_EQ(image.names("/"), (Names{"locked", "system", "hidden"}));
    EXPECT_EQ(image->stat("/LOCKED")->mode, 0555);
    EXPECT_EQ(error_of(image->remove("/system")), PermissionDenied);
    EXPECT_EQ(error_of(image->rename("/locked", "/system")), PermissionDenied);
    EXPECT_TRUE(image->remove("/hidden"));
}

TEST(Fat32Names, ADirectoryGrowsByOneClusterForEachAttempt) {
    Image image{FAT32};
    for (int number = 0; number < 15; ++number) // with the label, the root's one cluster is full
        image.put(base::format("/F{}", number), "");

    const std::string long_name = "/" + std::string(200, 'n');
    EXPECT_EQ(error_of(image->create(long_name, fs::Kind::File, OWNER)), NoSpace);
    EXPECT_TRUE(image->create(long_name, fs::Kind::File, OWNER));
    EXPECT_TRUE(image.is_sound());
}

TEST(Fat32Names, ANameThatWouldLeaveItsDirectoryIsNotListed) {
    Image image{FAT32};
    image.put("/..-x", "");
    bytes_at(image, image.find({".\0.\0-\0", 6}))[4] = '/';
    EXPECT_EQ(image.names("/"), Names{});
}

// Damage to a boot sector, the error that it gives and the start of the line that says why: a refusal names the field
// of the sector that it is about.
struct Refusal {
    void (*damage)(base::MutableBytes);
    fs::FsError error;
    std::string_view why;
};

TEST(Fat32Damage, ImpossibleBootSectorsAreRefused) {
    using namespace fs::fat32::boot_sector;
    const Refusal cases[] = {
        {[](base::MutableBytes boot) { ROOT_ENTRY_COUNT.set(boot, 512); }, NotSupported,
         "önyükleme kesimi: kök dizin kayıt sayısı 512 (FAT32'de 0); sağlam yedeği yok"},
        {[](base::MutableBytes boot) { BYTES_PER_SECTOR.set(boot, 8192); }, NotSupported,
         "önyükleme kesimi: sektör başına 8192 bayt; sağlam yedeği yok"},
        {[](base::MutableBytes boot) { boot[TYPE_OFFSET + 3] = '\x1b'; }, NotSupported,
         "önyükleme kesimi: dosya sistemi türü 'FAT\\x1b2   '; sağlam yedeği yok"},
        {[](base::MutableBytes boot) { TOTAL_SECTORS_16.set(boot, 6145); }, Corrupt,
         "önyükleme kesimi: toplam 6145 sektör, aygıt 6144 sektör; yedeği de aynı"},
        {[](base::MutableBytes boot) { SECTORS_PER_FAT.set(boot, 1); }, Corrupt,
         "önyükleme kesimi: FAT başına 1 sektör,"},
        {[](base::MutableBytes boot) { SECTORS_PER_FAT.set(boot, UINT32_MAX); }, Corrupt,
         "önyükleme kesimi: toplam 6144 sektör, veri alanı"},
        {[](base::MutableBytes boot) { ROOT_CLUSTER.set(boot, 6144); }, Corrupt,
         "önyükleme kesimi: kök dizinin kümesi 6144 birimin dışında"},
    };

    // Both the boot sector and its copy, which would otherwise stand in for it.
    Image image{FAT32};
    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Refusal& test : cases) {
        image.disk->bytes = sound;
        test.damage(image.disk->bytes);
        test.damage(std::span{image.disk->bytes}.subspan(6 * 512));
        std::string why;
        EXPECT_EQ(error_of(support::open_file_system(image.disk, &why)), test.error) << why;
        EXPECT_TRUE(why.starts_with(test.why)) << why;
    }
}

TEST(Fat32Damage, ABrokenChainIsCorrupt) {
    Image image{FAT32};
    image.put("/file", std::string(2000, 'x')); // clusters 3 to 6
    const size_t fat = fs::fat32::boot_sector::RESERVED_SECTORS.get(image.disk->bytes) * 512;

    for (const uint32_t successor : {3, 0x0FFFFFF7, 7000, 0x0FFFFFFF}) {
        base::store_le<uint32_t>(bytes_at(image, fat), 4 * sizeof(uint32_t), successor);
        EXPECT_EQ(error_of(image.get("/file")), Corrupt) << successor;
        EXPECT_EQ(error_of(image->write(**image->open("/file"), 2000, base::as_bytes("x"))), Corrupt) << successor;
    }
}

class Exfat : public testing::Test {
protected:
    Exfat() { image.put("/first", std::string(3000, 'x')); }

    // 0 is the file slot of "/first", and 1 its stream slot.
    base::MutableBytes slot(size_t index) { return bytes_at(image, image.find({"f\0i\0r\0s", 7}) - 66 + 32 * index); }

    Image image{EXFAT};
};

TEST_F(Exfat, FoldsCaseThroughTheVolumesTable) {
    EXPECT_EQ(image->label(), "Müzik");
    image.put("/şarkı 🎵", "la");
    EXPECT_EQ(image.get("/ŞARKı 🎵"), "la");
    EXPECT_TRUE(image->create("/" + std::string(255, 'n'), fs::Kind::Directory, OWNER));
    EXPECT_TRUE(image.is_sound());
}

TEST_F(Exfat, BytesBeyondTheValidLengthAreZeros) {
    fs::exfat::stream_slot::VALID_DATA_LENGTH.set(slot(1), 10);
    std::string expected = std::string(10, 'x') + std::string(2990, '\0');
    EXPECT_TRUE(image.get("/first") == expected);

    EXPECT_TRUE(image->write(**image->open("/first"), 2000, base::as_bytes("y")));
    expected[2000] = 'y';
    EXPECT_TRUE(image.get("/first") == expected);
    EXPECT_TRUE(image.is_sound());
}

TEST_F(Exfat, AContiguousFileBeyondTheHeapIsCorrupt) {
    fs::exfat::DATA_LENGTH.set(slot(1), UINT64_MAX);
    std::array<uint8_t, 16> start;
    EXPECT_EQ(error_of(image->read(**image->open("/first"), 0, start)), Corrupt);
    EXPECT_EQ(error_of(image->remove("/first")), Corrupt);
}

TEST_F(Exfat, AMalformedSetDoesNotAffectItsNeighbour) {
    image.put("/second", "2");

    // The root has 32 slots and the set begins at the fourth, so 29 secondaries would end one past the directory.
    for (const uint8_t secondaries : {0, 1, 29, 255}) {
        fs::exfat::file_slot::SECONDARY_COUNT.set(slot(0), secondaries);
        EXPECT_EQ(image.names("/"), Names{"second"}) << int{secondaries};
    }

    fs::exfat::file_slot::SECONDARY_COUNT.set(slot(0), 5);
    EXPECT_TRUE(image->remove("/first"));
    EXPECT_EQ(image.get("/second"), "2");
}

// Both boot regions damaged alike, so that neither stands in for the other: the refusal names the field, except
// where the name is gone, which leaves the volume to the driver whose own it is.
TEST_F(Exfat, ImpossibleBootRegionsAreRefused) {
    using namespace fs::exfat::boot_sector;
    const Refusal cases[] = {
        {[](base::MutableBytes boot) { boot[511] = 0x55; }, NotSupported,
         "önyükleme kesimi: imzası 0x5555, yedeği de sağlam değil"},
        {[](base::MutableBytes boot) { boot[NAME_OFFSET + 1] = '\n'; }, NotSupported, ""},
        {[](base::MutableBytes boot) { BYTES_PER_SECTOR_SHIFT.set(boot, 13); }, Corrupt,
         "önyükleme kesimi: sektör boyu kaydırması 13 (9 ile 12 arası olmalı)"},
        {[](base::MutableBytes boot) { SECTORS_PER_CLUSTER_SHIFT.set(boot, 20); }, Corrupt,
         "önyükleme kesimi: küme boyu kaydırması 20 (en çok 16)"},
        {[](base::MutableBytes boot) { ROOT_CLUSTER.set(boot, 0); }, Corrupt,
         "önyükleme kesimi: kök dizinin kümesi 0 birimin dışında"},
        {[](base::MutableBytes boot) { FAT_OFFSET.set(boot, 0); }, Corrupt, "önyükleme kesimi: FAT sektör 0 ile"},
        {[](base::MutableBytes boot) { CLUSTER_COUNT.set(boot, 1 << 20); }, Corrupt, "önyükleme kesimi: FAT sektör"},
        {[](base::MutableBytes boot) { CLUSTER_HEAP_OFFSET.set(boot, 1 << 20); }, Corrupt,
         "önyükleme kesimi: küme alanı aygıtın sonunu aşıyor"},
    };
    image.unmount();
    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Refusal& test : cases) {
        image.disk->bytes = sound;
        for (const size_t region : {0, 12})
            test.damage(std::span{image.disk->bytes}.subspan(region * 512, 512));
        std::string why;
        const auto mounted = fs::exfat::Exfat::mount(std::make_shared<fs::Disk>(image.disk),
                                                     support::FIXED_CLOCKS.local_time, &why);
        EXPECT_EQ(error_of(mounted), test.error) << why;
        EXPECT_TRUE(test.why.empty() ? why.empty() : why.starts_with(test.why)) << why;
    }

    // In the root directory, which has no copy.
    image.disk->bytes = sound;
    const size_t root = (size_t{CLUSTER_HEAP_OFFSET.get(sound)} << 9) +
                        (size_t{ROOT_CLUSTER.get(sound)} - 2) * (512u << SECTORS_PER_CLUSTER_SHIFT.get(sound));
    size_t bitmap = root;
    while (image.disk->bytes[bitmap] != fs::exfat::type::BITMAP)
        bitmap += 32;
    image.disk->bytes[bitmap] = 0x01;
    std::string why;
    EXPECT_EQ(error_of(support::open_file_system(image.disk, &why)), Corrupt);
    EXPECT_EQ(why, "kök dizinde bit eşlemi kaydı yok");
}

} // namespace
} // namespace fs_test
