// The FAT32 checker against damage made by hand: after its repair the host's checker accepts the volume, a second
// look finds nothing, and every file that the damage did not touch reads back whole.
#include <map>

#include "base/format.h"
#include "fs/fat32/layout.h"
#include "fs/fat32/names.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

using Cluster = uint32_t;
namespace short_slot = fs::fat32::short_slot;
namespace long_slot = fs::fat32::long_slot;

std::string contents(size_t length, char seed) {
    std::string bytes(length, '\0');
    for (size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<char>(seed + index % 61);
    return bytes;
}

// A volume that mtools and this system have both written to. Clusters are 512 bytes.
class Fat32Check : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Image made{FAT32_LARGE};
        EXPECT_TRUE(made.run("printf 'default_codepage=857\\n' > rc && export MTOOLSRC=rc && echo merhaba > f && "
                             "mmd -i $IMAGE ::klasör_1 && mcopy -i $IMAGE f ::klasör_1/içerik.txt && "
                             "mcopy -i $IMAGE f '::Uzun bir ad.txt'"));
        EXPECT_TRUE(made->create("/dir", fs::Kind::Directory, OWNER));
        for (const auto& [path, bytes] : files())
            if (!path.starts_with("/klas") && !path.starts_with("/Uzun"))
                made.put(path, bytes);
        EXPECT_TRUE(made->create("/dir/sub", fs::Kind::Directory, OWNER));
        made.unmount();
        sound_ = new std::vector<uint8_t>(made.disk->bytes);
    }
    static void TearDownTestSuite() { delete sound_; }

    static const std::map<std::string, std::string>& files() {
        static const std::map<std::string, std::string> all{
            {"/victim", contents(3000, 'v')},      {"/second", contents(1500, 's')},
            {"/kept", contents(4000, 'k')},        {"/dir/inner", contents(2500, 'i')},
            {"/klasör_1/içerik.txt", "merhaba\n"}, {"/Uzun bir ad.txt", "merhaba\n"},
        };
        return all;
    }

public:
    Fat32Check() { image.disk->bytes = *sound_; }

    base::MutableBytes bytes() {
        image.unmount();
        return image.disk->bytes;
    }
    size_t fat() { return fs::fat32::boot_sector::RESERVED_SECTORS.get(bytes()) * 512; }
    size_t fat_length() { return fs::fat32::boot_sector::SECTORS_PER_FAT.get(bytes()) * 512; }
    size_t heap() { return fat() + 2 * fat_length(); }
    uint32_t link(Cluster cluster) { return base::load_le<uint32_t>(bytes(), fat() + 4 * cluster); }
    void set_link(Cluster cluster, uint32_t value) { base::store_le<uint32_t>(bytes(), fat() + 4 * cluster, value); }

    // The 8.3 slot that holds this name, space-filled to 11 bytes.
    size_t slot(std::string_view short_name) { return image.find(base::format("{:<11}", short_name)); }
    Cluster first_cluster(size_t slot) {
        return uint32_t{short_slot::CLUSTER_HIGH.get(bytes().subspan(slot))} << 16 |
               short_slot::CLUSTER_LOW.get(bytes().subspan(slot));
    }
    void set_first_cluster(size_t slot, Cluster cluster) {
        short_slot::CLUSTER_HIGH.set(bytes().subspan(slot), cluster >> 16);
        short_slot::CLUSTER_LOW.set(bytes().subspan(slot), cluster);
    }
    // In the boot sector and its copy.
    void set_boot_labels(std::string_view label) {
        for (const size_t sector : {0, 6})
            std::ranges::copy(label, bytes().subspan(sector * 512 + fs::fat32::boot_sector::LABEL_OFFSET).begin());
    }
    // Cluster `index` of the chain that starts at `first`.
    Cluster nth(Cluster first, size_t index) {
        while (index-- > 0)
            first = link(first);
        return first;
    }
    size_t cluster_position(Cluster cluster) { return heap() + (cluster - 2) * 512; }
    // The long-name slot that holds these UTF-16 bytes from its first unit on.
    size_t long_slot_of(std::string_view units) { return image.find(units) - 1; }

    Image image{FAT32_LARGE};

protected:
    static inline std::vector<uint8_t>* sound_ = nullptr;
};

TEST_F(Fat32Check, ASoundVolumeChecksCleanWithNoFix) {
    ASSERT_TRUE(image.is_sound());
    std::string said;
    const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
    ASSERT_TRUE(report) << report.error();
    EXPECT_TRUE(report->clean()) << said;
    EXPECT_EQ(report->fixes, 0u) << said;
    EXPECT_EQ(report->files, files().size());
    EXPECT_EQ(report->directories, 4u);
    EXPECT_TRUE(image.disk->bytes == *sound_) << "a check of a sound volume writes nothing";
}

// A "." that lost its name and directory bit still names its directory: a look without repair finds that one slot,
// and the walk takes it for no child (which would claim the directory's cluster a second time) nor files it.
TEST_F(Fat32Check, ADamagedDotIsNoChildOfItsDirectory) {
    const size_t dot = cluster_position(first_cluster(slot("DIR~1")));
    std::ranges::copy(std::string_view{"F\x01"}, bytes().subspan(dot).begin());
    bytes()[dot + 11] = 0x20;
    std::string said;
    const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, false);
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->problems, 1u) << said;
    EXPECT_EQ(report->leaked_blocks, 0u) << said;
    EXPECT_EQ(report->files, files().size()) << said;
    EXPECT_TRUE(said.contains("dizin '/dir': 0. yuvadaki '.' kaydı")) << said;
}

// A directory of many pages, made by this system; the shell's test and the probe check one of 140,000 entries.
// An entry written before the allocation table it points into, which a cut can leave: the clusters that the table
// calls free are none of the file's, and its chain ends before the first of them, as the host's checker ends it. The
// first cluster free leaves an empty file, never one of zeros or of what another file held there.
TEST_F(Fat32Check, AFileEndsBeforeAClusterThatBothTablesCallFree) {
    for (const size_t free : {0, 1, 4}) {
        SCOPED_TRACE(free);
        image.disk->bytes = *sound_;
        const Cluster cluster = nth(first_cluster(slot("VICTIM~1")), free);
        for (const size_t copy : {0, 1})
            base::store_le<uint32_t>(bytes(), fat() + copy * fat_length() + 4 * cluster, 0);
        ASSERT_TRUE(image.run("cp $IMAGE reference && fsck.fat -a reference >/dev/null; "
                              "mcopy -n -i reference ::victim out.victim && cat out.victim"));
        const std::string reference = image.output;

        std::string said;
        const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
        ASSERT_TRUE(report) << report.error();
        EXPECT_EQ(report->unrepaired, 0u) << said;
        EXPECT_TRUE(said.contains(base::format("küme {} boş işaretli", cluster))) << said;
        EXPECT_TRUE(image.is_sound()) << image.output;
        EXPECT_EQ(image.get("/victim").value(), reference);
        EXPECT_EQ(reference, files().at("/victim").substr(0, free * 512));
        EXPECT_EQ(image.get("/kept").value(), files().at("/kept"));
    }
}

TEST(Fat32CheckLarge, ADirectoryOfManyPagesIsSound) {
    constexpr uint32_t COUNT = 20'000;
    static const Format LARGE{"fat32_large_directory", "truncate -s 40M $IMAGE && mkfs.fat -F 32 $IMAGE", FAT32.judge,
                              ""};
    Image image{LARGE};
    ASSERT_TRUE(image->create("/liste", fs::Kind::Directory, OWNER));
    for (uint32_t number = 0; number < COUNT; ++number)
        ASSERT_TRUE(image->create(base::format("/liste/{:06} şarkı.mp3", number), fs::Kind::File, OWNER)) << number;
    ASSERT_TRUE(image.is_sound());

    std::string said;
    const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
    ASSERT_TRUE(report) << report.error();
    EXPECT_TRUE(report->clean()) << said;
    EXPECT_EQ(report->fixes, 0u) << said;
    EXPECT_EQ(report->files, COUNT);
    EXPECT_EQ(report->directories, 2u);
}

// One field of the boot sector's layout, damaged in the boot sector alone, on a volume that mkfs.fat made and mtools
// filled with 41 files: the layout that the volume bears out is the copy's, so every file reads back afterwards, or
// the checker refuses and the volume is as it was. A repair by the damaged layout would take the first clusters for
// a third FAT, or read every file from the wrong place, and empty the volume.
struct LayoutField {
    const char* name;
    size_t offset;
    size_t width;
};

void PrintTo(const LayoutField& field, std::ostream* out) {
    *out << field.name;
}

class Fat32Layout : public testing::TestWithParam<LayoutField> {};

TEST_P(Fat32Layout, ADamagedFieldNeverCostsAFile) {
    static const Format MADE{
        "fat32_41_files",
        "truncate -s 40M $IMAGE && mkfs.fat -F 32 -n KOVRA $IMAGE && mmd -i $IMAGE ::Klasor ::Klasor/alt && "
        "for n in $(seq 1 41); do yes \"satır $n\" | head -c $((n * 701)) > f; "
        "case $((n % 3)) in 0) d=::;; 1) d=::Klasor/;; *) d=::Klasor/alt/;; esac; "
        "mcopy -i $IMAGE f \"${d}Dosya numarası $n.txt\"; done",
        FAT32.judge,
        "rm -rf $OUT/* && mcopy -s -i $IMAGE ::/* $OUT && cd $OUT && find . -type f -print0 | sort -z | xargs -0 "
        "sha1sum"};
    Image image{MADE};
    ASSERT_TRUE(image.run(MADE.extract));
    const std::string files = image.output;
    ASSERT_EQ(std::ranges::count(files, '\n'), 41) << files;
    const std::vector<uint8_t> sound = image.disk->bytes;

    const LayoutField field = GetParam();
    const uint64_t stored = base::load_le<uint64_t>(std::span{sound}.subspan(field.offset, 8)) &
                            (field.width == 8 ? UINT64_MAX : (uint64_t{1} << 8 * field.width) - 1);
    std::vector<uint64_t> values{0, 1, (uint64_t{1} << 8 * field.width) - 1, stored + 1, stored - 1};
    for (size_t bit = 0; bit < 8 * field.width; ++bit)
        values.push_back(stored ^ uint64_t{1} << bit);

    for (const uint64_t value : values) {
        if (value == stored)
            continue;
        image.disk->bytes = sound;
        for (size_t byte = 0; byte < field.width; ++byte)
            image.disk->bytes[field.offset + byte] = static_cast<uint8_t>(value >> 8 * byte);
        const std::vector<uint8_t> damaged = image.disk->bytes;
        const std::string what = base::format("{} = {:#x}", field.name, value);

        std::string said;
        auto mounted = support::open_file_system(image.disk);
        const fs::CheckResult report =
            mounted ? (*mounted)->check([&](std::string_view line) { said.append(line).append("\n"); }, true)
                    : fs::CheckResult{std::unexpected(fs::name(mounted.error()))};
        mounted = {};
        if (!report || report->unrepaired != 0) {
            EXPECT_TRUE(image.disk->bytes == damaged) << what << ": refused, but changed the volume\n" << said;
            continue;
        }
        ASSERT_TRUE(image.run(MADE.extract)) << what << "\n" << said;
        EXPECT_EQ(image.output, files) << what << "\n" << said;
        EXPECT_TRUE(image.is_sound()) << what << "\n" << image.output << said;
    }
}

INSTANTIATE_TEST_SUITE_P(, Fat32Layout,
                         testing::Values(LayoutField{"sectors_per_cluster", 13, 1},
                                         LayoutField{"reserved_sectors", 14, 2}, LayoutField{"fat_count", 16, 1},
                                         LayoutField{"sectors_per_fat", 36, 4}, LayoutField{"root_cluster", 44, 4}),
                         [](const testing::TestParamInfo<LayoutField>& info) { return std::string{info.param.name}; });

// A stick of folders nested 150,000 deep, as anyone may make and check: the walk costs the same at every level, where
// it once built every entry's whole path and took longer than a test may at a depth of a few ten thousand. A finding
// at the bottom still names the whole path.
TEST(Fat32CheckDeep, AFolderTreeOfAnyDepthIsWalked) {
    constexpr uint32_t DEPTH = 150'000;
    static const Format DEEP{"fat32_deep", "truncate -s 100M $IMAGE && mkfs.fat -F 32 -s 1 $IMAGE", FAT32.judge, ""};
    Image image{DEEP};
    const base::MutableBytes bytes = image.disk->bytes;
    namespace boot = fs::fat32::boot_sector;
    const size_t fat = boot::RESERVED_SECTORS.get(bytes) * 512;
    const size_t fat_length = boot::SECTORS_PER_FAT.get(bytes) * 512;
    const size_t heap = fat + boot::FAT_COUNT.get(bytes) * fat_length;
    const Cluster root = boot::ROOT_CLUSTER.get(bytes);
    const auto slot = [&](size_t position, std::string_view name, Cluster cluster) {
        std::ranges::copy(base::format("{:<11}", name), bytes.begin() + position);
        short_slot::ATTRIBUTES.set(bytes.subspan(position), 0x10);
        short_slot::CLUSTER_HIGH.set(bytes.subspan(position), cluster >> 16);
        short_slot::CLUSTER_LOW.set(bytes.subspan(position), cluster);
    };
    size_t entry = heap + (root - 2) * 512;
    for (Cluster level = 0, parent = root; level < DEPTH; ++level) {
        const Cluster cluster = root + 1 + level;
        slot(entry, "D", cluster);
        for (size_t copy = 0; copy < 2; ++copy)
            base::store_le<uint32_t>(bytes, fat + copy * fat_length + 4 * cluster, 0x0FFFFFFF);
        const size_t own = heap + (cluster - 2) * 512;
        slot(own, ".", cluster);
        slot(own + 32, "..", parent == root ? 0 : parent);
        parent = cluster;
        entry = own + 64;
    }
    // The deepest folder's "." names another cluster.
    short_slot::CLUSTER_HIGH.set(bytes.subspan(entry - 64), 0);
    short_slot::CLUSTER_LOW.set(bytes.subspan(entry - 64), 7);

    std::string said;
    const fs::CheckReport report = check(image, false, said);
    EXPECT_EQ(report.directories, DEPTH + 1);
    EXPECT_EQ(report.problems, 1u) << said.substr(0, 2000);
    std::string deepest = "/D";
    for (uint32_t level = 1; level < DEPTH; ++level)
        deepest += "/D";
    EXPECT_TRUE(said.contains(base::format("dizin '{}': '.' küme 7 gösteriyor", deepest)))
        << said.substr(said.size() - std::min<size_t>(said.size(), 300));
}

// An FSInfo sector that lost all its signatures is rewritten where formatters put it, the volume's sector 1, at
// whatever size its sectors are; the finding numbers it in those sectors.
TEST(Fat32CheckSectors, AnFsInfoSectorWithDamagedSignaturesIsRewrittenAtAnySectorSize) {
    for (const auto& [format, sector] : {std::pair{&FAT32, 1}, std::pair{&FAT32_4K, 1}}) {
        SCOPED_TRACE(format->name);
        Image image{*format};
        image.unmount();
        const size_t info = fs::fat32::boot_sector::BYTES_PER_SECTOR.get(image.disk->bytes);
        std::ranges::fill(std::span{image.disk->bytes}.subspan(info, 512), 0);
        expect_repaired(image, base::format("FSInfo sektörü {}: imzaları bozuk; yeniden yazıldı", sector));
    }
}

struct Damage {
    const char* what;
    std::vector<std::string> touched; // Files whose contents or long name the damage may cost.
    std::function<void(Fat32Check&)> make;
    std::string finding = {}; // A line of the repair's, where it names the entry.
};

class Fat32Repair : public Fat32Check, public testing::WithParamInterface<Damage> {};

TEST_P(Fat32Repair, IsRepairedSoThatTheHostAcceptsIt) {
    GetParam().make(*this);
    ASSERT_FALSE(image.is_sound()) << "the host's checker does not notice the damage";

    std::string said;
    const auto note = [&](std::string_view line) { said.append(line).append("\n"); };
    const auto report = image->check(note, true);
    ASSERT_TRUE(report) << report.error();
    EXPECT_FALSE(report->clean()) << said;
    EXPECT_GT(report->fixes, 0u) << said;
    EXPECT_EQ(report->unrepaired, 0u) << said;
    EXPECT_TRUE(said.contains(GetParam().finding)) << said;
    EXPECT_TRUE(image.is_sound()) << said;

    const auto again = image->check(note, true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->clean()) << said;
    EXPECT_EQ(again->fixes, 0u) << said;
    for (const auto& [path, bytes] : files()) {
        if (std::ranges::contains(GetParam().touched, path))
            continue;
        const auto read = image.get(path);
        EXPECT_TRUE(read == bytes) << path << ": " << (read ? "other contents" : name(read.error())) << "\n" << said;
    }
}

using F = Fat32Check;

// Moves the boot sector's copy from sector 6, where formatters put it, to sector 9, which both sectors then name.
void move_the_copy_to_sector_9(F& f) {
    namespace boot = fs::fat32::boot_sector;
    const base::MutableBytes bytes = f.bytes();
    std::ranges::copy(bytes.subspan(6 * 512, 512), bytes.begin() + 9 * 512);
    std::ranges::fill(bytes.subspan(6 * 512, 512), 0);
    boot::BACKUP_SECTOR.set(bytes.subspan(9 * 512), 9);
    boot::BACKUP_SECTOR.set(bytes, 9);
}

const Damage DAMAGE[] = {
    {"lost_clusters",
     {},
     [](F& f) {
         for (Cluster cluster = 3000; cluster < 3010; ++cluster)
             f.set_link(cluster, cluster + 1 < 3010 ? cluster + 1 : 0x0FFFFFFF);
     }},
    {"chain_in_a_circle",
     {"/victim"},
     [](F& f) {
         const Cluster first = f.first_cluster(f.slot("VICTIM~1"));
         f.set_link(f.nth(first, 5), first);
     }},
    {"free_cluster_in_chain", {"/victim"}, [](F& f) { f.set_link(f.nth(f.first_cluster(f.slot("VICTIM~1")), 2), 0); }},
    {"link_outside_the_volume",
     {"/victim"},
     [](F& f) { f.set_link(f.nth(f.first_cluster(f.slot("VICTIM~1")), 1), 0x0FFFFF00); }},
    {"bad_cluster_in_chain",
     {"/victim"},
     [](F& f) { f.set_link(f.nth(f.first_cluster(f.slot("VICTIM~1")), 3), 0x0FFFFFF7); }},
    {"root_marked_bad", {}, [](F& f) { f.set_link(fs::fat32::boot_sector::ROOT_CLUSTER.get(f.bytes()), 0x0FFFFFF7); }},
    {"size_beyond_chain",
     {"/victim"},
     [](F& f) { short_slot::SIZE.set(f.bytes().subspan(f.slot("VICTIM~1")), 100'000); }},
    {"chain_beyond_size", {"/victim"}, [](F& f) { short_slot::SIZE.set(f.bytes().subspan(f.slot("VICTIM~1")), 500); }},
    {"first_cluster_outside", {"/victim"}, [](F& f) { f.set_first_cluster(f.slot("VICTIM~1"), 0x0FFFFF0); }},
    {"two_files_share_clusters",
     {"/second"},
     [](F& f) { f.set_first_cluster(f.slot("SECOND~1"), f.first_cluster(f.slot("VICTIM~1"))); }},
    {"file_runs_into_another",
     {"/second"},
     [](F& f) {
         const Cluster second = f.first_cluster(f.slot("SECOND~1"));
         f.set_link(f.nth(second, 1), f.nth(f.first_cluster(f.slot("VICTIM~1")), 2));
     }},
    {"directory_loops_to_its_parent",
     {},
     [](F& f) { f.set_first_cluster(f.slot("SUB~1"), f.first_cluster(f.slot("DIR~1"))); }},
    {"directory_outside_the_volume", {"/dir/inner"}, [](F& f) { f.set_first_cluster(f.slot("DIR~1"), 0x0FFFFF0); }},
    {"second_fat_differs", {}, [](F& f) { f.bytes()[f.fat() + f.fat_length() + 40] ^= 0x5A; }},
    // What the first copy lost the second still holds, and every chain comes back from it.
    {"first_fat_sector_wiped",
     {},
     [](F& f) { std::ranges::fill(f.bytes().subspan(f.fat(), 512), 0); },
     "ilkinde boş olan 1 sektör bu kopyadan alındı"},
    {"fsinfo_free_count_wrong",
     {},
     [](F& f) { base::store_le<uint32_t>(f.bytes(), 512 + fs::fat32::info_sector::FREE_CLUSTERS.offset, 12345); }},
    {"reserved_entry_damaged", {}, [](F& f) { f.set_link(1, 0); }},
    {"dirty_bit_in_both_fats",
     {},
     [](F& f) {
         f.set_link(1, 0x07FFFFFF);
         base::store_le<uint32_t>(f.bytes(), f.fat() + f.fat_length() + 4, 0x07FFFFFF);
     }},
    {"zero_size_with_clusters",
     {"/victim"},
     [](F& f) { short_slot::SIZE.set(f.bytes().subspan(f.slot("VICTIM~1")), 0); }},
    // One byte of damage to a piece of a long name leaves the name.
    {"long_name_checksum_wrong",
     {},
     [](F& f) { f.bytes()[f.long_slot_of({"U\0z\0u\0n\0", 8}) + 13] ^= 1; },
     "uzun ad parçasının sırası ya da sağlama toplamı bozuk; yeniden yazıldı"},
    {"long_name_without_its_entry",
     {"/Uzun bir ad.txt"},
     [](F& f) { f.bytes()[f.slot("UZUNBI~1TXT")] = short_slot::DELETED; }},
    {"long_name_out_of_order",
     {},
     [](F& f) { f.bytes()[f.long_slot_of({"U\0z\0u\0n\0", 8})] = 0x45; },
     "uzun ad parçasının sırası ya da sağlama toplamı bozuk; yeniden yazıldı"},
    {"long_name_and_its_short_name_damaged",
     {},
     [](F& f) {
         f.bytes()[f.long_slot_of({"U\0z\0u\0n\0", 8})] |= 0x20;
         f.bytes()[f.slot("UZUNBI~1TXT") + 1] = 'Q';
     },
     "'Uzun bir ad.txt' uzun adının sağlama toplamı 8.3 adına uymuyor; yeniden yazıldı"},
    {"long_name_with_two_damaged_pieces",
     {"/Uzun bir ad.txt"},
     [](F& f) {
         f.bytes()[f.long_slot_of({"U\0z\0u\0n\0", 8}) + 13] ^= 1;
         f.bytes()[f.long_slot_of({"U\0z\0u\0n\0", 8}) + 32 + 13] ^= 1;
     }},
    {"dot_names_another_cluster",
     {},
     [](F& f) {
         const size_t dot = f.cluster_position(f.first_cluster(f.slot("DIR~1")));
         short_slot::CLUSTER_LOW.set(f.bytes().subspan(dot), 77);
     },
     "dizin '/dir': '.' küme 77 gösteriyor"},
    {"dot_dot_names_the_root_by_number",
     {},
     [](F& f) {
         const size_t dot_dot = f.cluster_position(f.first_cluster(f.slot("DIR~1"))) + 32;
         short_slot::CLUSTER_LOW.set(f.bytes().subspan(dot_dot), 2);
     }},
    {"dot_with_a_damaged_name_and_no_directory_bit",
     {},
     [](F& f) {
         const size_t dot = f.cluster_position(f.first_cluster(f.slot("DIR~1")));
         f.bytes()[dot + 8] = 0x01;
         f.bytes()[dot + 11] &= ~0x10;
     },
     "dizin '/dir': 0. yuvadaki '.' kaydı"},
    {"dot_dot_of_a_child_of_the_root_garbled",
     {},
     [](F& f) {
         const size_t dot_dot = f.cluster_position(f.first_cluster(f.slot("DIR~1"))) + 32;
         std::ranges::copy(std::string_view{"?\x01Z"}, f.bytes().subspan(dot_dot).begin());
         f.bytes()[dot_dot + 11] = 0x27;
     },
     "dizin '/dir': 1. yuvadaki '..' kaydı"},
    {"dot_dot_of_a_subdirectory_garbled",
     {},
     [](F& f) {
         const size_t dot_dot = f.cluster_position(f.first_cluster(f.slot("SUB~1"))) + 32;
         f.bytes()[dot_dot + 1] = 'X';
         f.bytes()[dot_dot + 11] = 0x01;
     },
     "dizin '/dir/sub': 1. yuvadaki '..' kaydı"},
    {"dot_garbled_with_a_cluster_outside_the_volume",
     {},
     [](F& f) {
         const size_t dot = f.cluster_position(f.first_cluster(f.slot("SUB~1")));
         f.bytes()[dot + 3] = 0xB5;
         f.bytes()[dot + 11] = 0x04;
         short_slot::CLUSTER_HIGH.set(f.bytes().subspan(dot), 0xC18A);
     },
     "dizin '/dir/sub': 0. yuvadaki '.' kaydı"},
    {"dot_missing",
     {},
     [](F& f) { f.bytes()[f.cluster_position(f.first_cluster(f.slot("SUB~1")))] = short_slot::DELETED; },
     "dizin '/dir/sub': '.' kaydı yok"},
    {"short_name_with_a_forbidden_byte",
     {"/kept"},
     [](F& f) { f.bytes()[f.slot("KEPT~1") + 2] = '?'; },
     "'/kept': 8.3 adı 'KE?T~1' geçersiz; 'KET~1~1' oldu"},
    {"two_entries_with_one_short_name",
     {"/second"},
     [](F& f) {
         const std::string_view second = "SECOND~1   ";
         std::ranges::copy(std::string_view{"VICTIM~1   "}, f.bytes().subspan(f.slot(second)).begin());
     }},
    {"directory_with_a_size",
     {},
     [](F& f) { short_slot::SIZE.set(f.bytes().subspan(f.slot("DIR~1")), 512); },
     "'/dir': alt dizin boyutu 512"},
    {"file_taken_for_a_directory",
     {},
     [](F& f) { f.bytes()[f.slot("VICTIM~1") + 11] |= 0x10; },
     "'/victim': dizin işaretli ama '.' ve '..' kayıtları yok; 3000 baytlık dosya yapıldı"},
    {"entry_behind_the_end_mark",
     {},
     [](F& f) {
         // A copy of an entry one slot after the root's end mark.
         const size_t kept = f.slot("KEPT~1");
         std::vector<uint8_t> entry{f.bytes().begin() + kept, f.bytes().begin() + kept + 32};
         std::ranges::copy(std::string_view{"GHOST      "}, entry.begin());
         size_t end = f.cluster_position(2);
         while (f.bytes()[end] != 0)
             end += 32;
         ASSERT_EQ(end % 512, (end + 32) % 512 - 32) << "the end mark is the last slot of a cluster";
         std::ranges::copy(entry, f.bytes().begin() + end + 32);
     }},
    {"end_mark_before_an_entry",
     {"/second"},
     [](F& f) { f.bytes()[f.slot("SECOND~1")] = 0; },
     "dizin '/': 10. yuvadaki sonlandırıcıdan sonra 11. yuvada kayıt var; boş yuva yapıldı"},
    {"dot_made_an_end_mark",
     {},
     [](F& f) { f.bytes()[f.cluster_position(f.first_cluster(f.slot("DIR~1")))] = 0; },
     "dizin '/dir': 0. yuvadaki sonlandırıcıdan sonra"},
    {"fsinfo_signature_damaged", {}, [](F& f) { f.bytes()[512] ^= 1; }},
    {"long_name_piece_names_a_cluster",
     {},
     [](F& f) { base::store_le<uint16_t>(f.bytes(), f.long_slot_of({"U\0z\0u\0n\0", 8}) + 26, 0x71); }},
    {"name_flag_unknown_to_others",
     {},
     [](F& f) { f.bytes()[f.slot("KLAS\x99R_1") + 12] |= 0x20; },
     "'/klasör_1': ad bayrakları 0x28"},
    {"label_with_the_directory_bit", {}, [](F& f) { f.bytes()[f.image.find("DATA       \x08") + 11] |= 0x10; }},
    // The boot sector, its copy and the root agree on the label.
    {"label_slot_gone",
     {},
     [](F& f) { f.bytes()[f.image.find("DATA       \x08")] = short_slot::DELETED; },
     "önyükleme kesiminde birim etiketi 'DATA' var ama kök dizinde yok"},
    {"label_slot_taken_for_a_file",
     {},
     [](F& f) { f.bytes()[f.image.find("DATA       \x08") + 11] = 0; },
     "önyükleme kesiminde birim etiketi 'DATA' var ama kök dizinde yok"},
    {"no_label_in_the_boot_sectors",
     {},
     [](F& f) { f.set_boot_labels("NO NAME    "); },
     "önyükleme kesimindeki birim etiketi 'NO NAME' (olması gereken 'DATA')"},
    {"boot_sectors_label_invalid", {}, [](F& f) { f.set_boot_labels("DA\x01A       "); }, "(olması gereken 'DATA')"},
    // A file whose attributes became those of a label with the directory bit, on a volume without a label: the
    // label it becomes is not left with the mark of a long name's piece.
    {"file_made_the_only_label",
     {"/victim"},
     [](F& f) {
         f.bytes()[f.image.find("DATA       \x08")] = short_slot::DELETED;
         f.set_boot_labels("NO NAME    ");
         f.bytes()[f.slot("VICTIM~1") + 11] = 0x1F;
     },
     "birim etiketi, küme"},
    {"every_label_invalid",
     {},
     [](F& f) {
         f.bytes()[f.image.find("DATA       \x08") + 2] = 0x01;
         f.set_boot_labels("DA\x01A       ");
     },
     "etiket silindi"},
    {"label_slot_invalid_and_none_in_the_boot_sectors",
     {},
     [](F& f) {
         f.bytes()[f.image.find("DATA       \x08") + 2] = '*';
         f.set_boot_labels("NO NAME    ");
     },
     "etiket silindi"},
    // A copy that a formatter was asked to put elsewhere, with the boot sector's field of its place damaged.
    {"copy_moved_and_its_place_lost",
     {},
     [](F& f) {
         move_the_copy_to_sector_9(f);
         fs::fat32::boot_sector::BACKUP_SECTOR.set(f.bytes(), 268);
     },
     "yedeğinden (sektör 9) geri yazıldı"},
    // A count of reserved sectors that leaves out the boot sector's own copy is what is wrong: the first FAT would lie
    // over the copy. The copy is not where formatters usually put it, so only a look past that count finds it.
    {"reserved_count_short_of_its_copy",
     {},
     [](F& f) {
         move_the_copy_to_sector_9(f);
         fs::fat32::boot_sector::RESERVED_SECTORS.set(f.bytes(), 1);
     },
     "yedeğinden (sektör 9) geri yazıldı"},
    // A chain shorter than its file's size is that file's damage, and says nothing against the copy.
    {"boot_signature_and_a_chain_cut",
     {"/victim"},
     [](F& f) {
         f.bytes()[510] ^= 1;
         f.set_link(f.nth(f.first_cluster(f.slot("VICTIM~1")), 1), 0x0FFFFFFF);
     },
     "önyükleme kesimi tanınmıyor; yedeğinden (sektör 6) geri yazıldı"},
};

INSTANTIATE_TEST_SUITE_P(, Fat32Repair, testing::ValuesIn(DAMAGE),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string{info.param.what}; });

} // namespace
} // namespace fs_test
