// exFAT's checker against damage made by hand: each case is repaired, then judged by the host's own checker, and the
// files that the damage did not touch must read back whole.
#include <map>

#include "base/format.h"
#include "base/utf8.h"
#include "fs/exfat/exfat.h"
#include "fs/exfat/layout.h"
#include "tests/host/fs/image.h"

namespace fs_test {
namespace {

namespace ex = fs::exfat;
using fs::CheckReport;

// The bytes of a volume as the boot sector lays them out, for planting damage.
class Layout {
public:
    explicit Layout(std::vector<uint8_t>& bytes) : bytes_(bytes) {
        fat_ = uint64_t{ex::boot_sector::FAT_OFFSET.get(bytes)} << 9;
        heap_ = uint64_t{ex::boot_sector::CLUSTER_HEAP_OFFSET.get(bytes)} << 9;
        cluster_bytes_ = 512u << ex::boot_sector::SECTORS_PER_CLUSTER_SHIFT.get(bytes);
        cluster_count_ = ex::boot_sector::CLUSTER_COUNT.get(bytes);
        root_ = ex::boot_sector::ROOT_CLUSTER.get(bytes);
    }

    base::MutableBytes at(size_t position, size_t length = 32) { return std::span{bytes_}.subspan(position, length); }
    size_t cluster_position(uint32_t cluster) const { return heap_ + size_t{cluster - 2} * cluster_bytes_; }
    uint32_t cluster_count() const { return cluster_count_; }
    uint32_t cluster_bytes() const { return cluster_bytes_; }
    uint32_t end() const { return cluster_count_ + 2; }
    void set_fat(uint32_t cluster, uint32_t value) { base::store_le<uint32_t>(bytes_, fat_ + 4 * cluster, value); }
    uint32_t link(uint32_t cluster) const { return base::load_le<uint32_t>(bytes_, fat_ + 4 * cluster); }

    // The slot positions of a directory given by its first cluster; contiguous unless `fat` is set.
    std::vector<size_t> slots_of(uint32_t first, size_t bytes, bool fat) {
        std::vector<size_t> slots;
        for (uint32_t cluster = first, index = 0; index < bytes / cluster_bytes_; ++index) {
            for (size_t offset = 0; offset < cluster_bytes_; offset += 32)
                slots.push_back(cluster_position(cluster) + offset);
            cluster = fat ? base::load_le<uint32_t>(bytes_, fat_ + 4 * cluster) : cluster + 1;
        }
        return slots;
    }

    std::vector<size_t> root_slots() { return slots_of(root_, cluster_bytes_, true); }

    // The slots of the set named `name` in the directory at `path` ("" for the root).
    std::vector<size_t> find(std::string_view name, std::string_view in = "") {
        std::vector<size_t> slots = root_slots();
        if (!in.empty()) {
            const std::vector<size_t> parent = find(in);
            const base::MutableBytes stream = at(parent[1]);
            slots = slots_of(ex::FIRST_CLUSTER.get(stream), ex::DATA_LENGTH.get(stream),
                             !(ex::stream_slot::FLAGS.get(stream) & ex::stream_slot::NO_FAT_CHAIN));
        }
        const std::u16string wanted = base::utf8::to_utf16(name);
        for (size_t index = 0; index < slots.size(); ++index) {
            if (bytes_[slots[index]] != ex::type::FILE_ENTRY)
                continue;
            const size_t count = 1 + ex::file_slot::SECONDARY_COUNT.get(at(slots[index]));
            std::u16string units;
            for (size_t slot = 2; slot < count; ++slot)
                units += ex::read_units(at(slots[index + slot]), ex::name_slot::UNITS);
            if (units.substr(0, ex::stream_slot::NAME_LENGTH.get(at(slots[index + 1]))) == wanted)
                return {slots.begin() + index, slots.begin() + index + count};
        }
        ADD_FAILURE() << "no entry " << name;
        return {};
    }

    void fix_checksum(const std::vector<size_t>& set) {
        std::vector<fs::fat::Slot> slots(set.size());
        for (size_t index = 0; index < set.size(); ++index)
            base::copy(slots[index], at(set[index]));
        ex::file_slot::SET_CHECKSUM.set(at(set[0]), ex::set_checksum(slots));
    }

    // The root's slot of this type.
    base::MutableBytes root_slot(uint8_t type) {
        for (const size_t slot : root_slots()) {
            if (bytes_[slot] == type)
                return at(slot);
        }
        ADD_FAILURE() << "no slot of type " << int{type};
        return {};
    }

    void set_bit(uint32_t cluster, bool used) {
        const size_t byte = cluster_position(ex::FIRST_CLUSTER.get(root_slot(ex::type::BITMAP))) + (cluster - 2) / 8;
        const uint8_t mask = 1 << (cluster - 2) % 8;
        bytes_[byte] = used ? bytes_[byte] | mask : bytes_[byte] & ~mask;
    }

    uint32_t first_cluster(const std::vector<size_t>& set) { return ex::FIRST_CLUSTER.get(at(set[1])); }

private:
    std::vector<uint8_t>& bytes_;
    size_t fat_;
    size_t heap_;
    uint32_t cluster_bytes_;
    uint32_t cluster_count_;
    uint32_t root_;
};

std::string pattern(size_t length, char seed) {
    std::string bytes(length, '\0');
    for (size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<char>(seed + index * 7 + index / 251);
    return bytes;
}

const std::string LONG_NAME = "şarkı sözleri, ikinci bölüm.txt"; // three name slots

class ExfatCheck : public testing::Test {
protected:
    ExfatCheck() {
        files = {{"/a.txt", pattern(5000, 'a')},
                 {"/dir/big", pattern(30'000, 'd')},
                 {"/dir/" + LONG_NAME, "söz"},
                 {"/b", pattern(30'000, 'b')},
                 {"/frag", pattern(4000, 'f')}};
        EXPECT_TRUE(image->create("/dir", fs::Kind::Directory, OWNER));
        for (const auto& [path, contents] : files) {
            if (path != "/frag")
                image.put(path, contents);
        }
        // A file in two pieces, so that the FAT links its clusters.
        image.put("/frag", files["/frag"].substr(0, 1500));
        image.put("/gap", "g");
        EXPECT_TRUE(image->write(**image->open("/frag"), 1500, base::as_bytes(files["/frag"].substr(1500))));
        files["/gap"] = "g";
        image.unmount();
    }

    CheckReport check(bool repair) { return fs_test::check(image, repair, said); }

    Layout layout() {
        image.unmount();
        return Layout{image.disk->bytes};
    }

    Image image{EXFAT};
    std::map<std::string, std::string> files;
    std::string said;
};

TEST_F(ExfatCheck, ASoundVolumeNeedsNoRepair) {
    const CheckReport report = check(true);
    EXPECT_TRUE(report.clean()) << said;
    EXPECT_EQ(std::tuple(report.directories, report.files, report.fixes), std::tuple(2u, 6u, 0u)) << said;
    EXPECT_EQ(uint64_t{report.free_blocks} * 1024, image->capacity()->free_bytes);

    Image fresh{EXFAT};
    const auto untouched = fresh->check([](std::string_view) {}, true);
    ASSERT_TRUE(untouched);
    EXPECT_TRUE(untouched->clean());
    EXPECT_EQ(untouched->fixes, 0);
}

// The share of clusters in use is a hint that other writers leave as it was (0 on a fresh volume of large clusters):
// whatever it says, the volume is clean and a repair leaves the byte as it found it.
TEST_F(ExfatCheck, TheShareInUseIsAHintAndNeverAFinding) {
    for (const uint8_t share : {0, 1, 77, 100, 200, 255}) {
        SCOPED_TRACE(share);
        Layout volume = layout();
        volume.at(112, 1)[0] = share;
        const std::vector<uint8_t> hinted = image.disk->bytes;
        for (const bool repair : {false, true}) {
            const CheckReport report = check(repair);
            EXPECT_TRUE(report.clean()) << said;
            EXPECT_EQ(report.fixes, 0u) << said;
            image.unmount();
            EXPECT_TRUE(image.disk->bytes == hinted);
        }
    }
}

TEST_F(ExfatCheck, RepairsPlantedDamageAndKeepsTheOtherFiles) {
    struct Case {
        const char* what;
        std::function<void(Layout&)> damage;
        std::string finding;
        std::vector<std::string> damaged = {}; // files whose contents may have changed
    };
    const auto stream = [](Layout& volume, std::string_view name, std::string_view in = "") {
        return volume.at(volume.find(name, in)[1]);
    };
    // Changes a set and gives it a checksum that fits, so that only the change itself is wrong.
    const auto change = [](Layout& volume, std::string_view name, std::string_view in,
                           const std::function<void(Layout&, const std::vector<size_t>&)>& edit) {
        const std::vector<size_t> set = volume.find(name, in);
        edit(volume, set);
        volume.fix_checksum(set);
    };
    const auto fragments = [](Layout& volume) { return volume.first_cluster(volume.find("frag")); };

    const Case cases[] = {
        // The bitmap, its own clusters and its length, and the up-case table.
        {"a cluster marked used that nothing claims", [](Layout& v) { v.set_bit(2000, true); },
         "1 küme boşta ama dolu işaretli"},
        {"a used cluster marked free", [&](Layout& v) { v.set_bit(v.first_cluster(v.find("b")) + 3, false); },
         "kullanımda ama boş işaretli"},
        {"the bitmap's own cluster marked free", [](Layout& v) { v.set_bit(2, false); },
         "küme 2 kullanımda ama boş işaretli"},
        {"a bitmap whose first cluster is the up-case table's",
         [](Layout& v) { ex::FIRST_CLUSTER.set(v.root_slot(ex::type::BITMAP), 3); },
         "bit eşleminin ilk kümesi 3 (olması gereken 2)"},
        {"a bitmap whose FAT entry leads elsewhere", [](Layout& v) { v.set_fat(2, 2000); },
         "bit eşleminin FAT zinciri bozuk"},
        {"a bitmap too short for the volume",
         [](Layout& v) { ex::DATA_LENGTH.set(v.root_slot(ex::type::BITMAP), 100); }, "bit eşleminin uzunluğu 100"},
        {"an up-case table with a wrong checksum", [](Layout& v) { v.root_slot(ex::type::UPCASE_TABLE)[4] ^= 1; },
         "büyük harf tablosunun sağlama toplamı"},
        {"an up-case table one byte short",
         [](Layout& v) {
             const base::MutableBytes slot = v.root_slot(ex::type::UPCASE_TABLE);
             ex::DATA_LENGTH.set(slot, ex::DATA_LENGTH.get(slot) - 1);
         },
         "büyük harf tablosunun uzunluğu"},
        {"an up-case table whose checksum is that of its first bytes",
         [](Layout& v) { ex::upcase_slot::TABLE_CHECKSUM.set(v.root_slot(ex::type::UPCASE_TABLE), 0); },
         "büyük harf tablosunun sağlama toplamı hatalı"},
        {"an up-case table longer than its clusters",
         [](Layout& v) { ex::DATA_LENGTH.set(v.root_slot(ex::type::UPCASE_TABLE), 31'692); },
         "büyük harf tablosunun uzunluğu 31692"},
        {"an up-case table whose first cluster is wrong",
         [](Layout& v) { ex::FIRST_CLUSTER.set(v.root_slot(ex::type::UPCASE_TABLE), 7); },
         "büyük harf tablosunun ilk kümesi 7 (olması gereken 3)"},
        {"a label slot taken for a second bitmap",
         [](Layout& v) { v.root_slot(ex::type::LABEL)[0] = ex::type::BITMAP; }, "fazladan bit eşlemi kaydı, silindi"},
        {"a file slot after the bitmap's taken for a second bitmap",
         [](Layout& v) { v.at(v.find("gap")[0])[0] = ex::type::BITMAP; },
         "fazladan bit eşlemi kaydı, silindi",
         {"/gap"}},
        {"a file slot after the up-case table's taken for a second up-case table",
         [](Layout& v) { v.at(v.find("gap")[0])[0] = ex::type::UPCASE_TABLE; },
         "fazladan büyük harf tablosu kaydı, silindi",
         {"/gap"}},
        {"a label slot taken for a second up-case table",
         [](Layout& v) { v.root_slot(ex::type::LABEL)[0] = ex::type::UPCASE_TABLE; },
         "fazladan büyük harf tablosu kaydı, silindi"},
        {"an up-case table whose slot lost its type", [](Layout& v) { v.root_slot(ex::type::UPCASE_TABLE)[0] = 0x62; },
         "büyük harf tablosunun kaydı bozuk (tür 62)"},
        {"an up-case table whose FAT entries lead elsewhere",
         [](Layout& v) { v.set_fat(ex::FIRST_CLUSTER.get(v.root_slot(ex::type::UPCASE_TABLE)) + 2, 2000); },
         "büyük harf tablosunun FAT zinciri bozuk"},
        {"a root directory whose chain ends in nothing",
         [](Layout& v) { v.set_fat(ex::boot_sector::ROOT_CLUSTER.get(v.at(0, 512)), 0xFFFFFFFE); }, "geçersiz değer"},

        // Chains through the FAT, and contiguous files.
        {"a chain that runs in a circle",
         [&](Layout& v) { v.set_fat(fragments(v) + 1, fragments(v)); },
         "zinciri",
         {"/frag"}},
        {"a free cluster in a chain",
         [&](Layout& v) { v.set_fat(fragments(v), 0); },
         "zincirde ama boş işaretli",
         {"/frag"}},
        {"a bad cluster in a chain",
         [&](Layout& v) { v.set_fat(fragments(v), ex::FAT_BAD); },
         "bozuk işaretli",
         {"/frag"}},
        {"a root directory whose own cluster is marked bad",
         [](Layout& v) { v.set_fat(ex::boot_sector::ROOT_CLUSTER.get(v.at(0, 512)), ex::FAT_BAD); }, "'/': küme"},
        {"a chain leading outside the volume",
         [&](Layout& v) { v.set_fat(fragments(v), v.end() + 7); },
         "geçersiz değer",
         {"/frag"}},
        {"a size beyond the chain",
         [&](Layout& v) {
             change(v, "frag", "", [](Layout& v, auto& set) {
                 ex::DATA_LENGTH.set(v.at(set[1]), 9000);
                 ex::stream_slot::VALID_DATA_LENGTH.set(v.at(set[1]), 9000);
             });
         },
         "boyut 9000",
         {"/frag"}},
        {"contiguous clusters beyond the heap",
         [&](Layout& v) {
             change(v, "b", "", [](Layout& v, auto& set) { ex::FIRST_CLUSTER.set(v.at(set[1]), v.end() - 10); });
         },
         "birimin sonunu aşıyor",
         {"/b"}},
        {"a size without clusters",
         [&](Layout& v) { change(v, "b", "", [](Layout& v, auto& set) { ex::FIRST_CLUSTER.set(v.at(set[1]), 0); }); },
         "geçerli kümesi yok",
         {"/b"}},
        {"two files on the same clusters",
         [&](Layout& v) {
             const uint32_t shared = v.first_cluster(v.find("b")) + 2;
             change(v, "a.txt", "", [&](Layout& v, auto& set) { ex::FIRST_CLUSTER.set(v.at(set[1]), shared); });
         },
         "birden fazla yerde kullanılıyor",
         {"/a.txt"}},
        {"a directory that contains its parent",
         [&](Layout& v) {
             const uint32_t parent = v.first_cluster(v.find("dir"));
             change(v, "big", "dir", [&](Layout& v, auto& set) {
                 ex::file_slot::ATTRIBUTES.set(v.at(set[0]), fs::fat::attribute::DIRECTORY);
                 ex::FIRST_CLUSTER.set(v.at(set[1]), parent);
                 ex::DATA_LENGTH.set(v.at(set[1]), 1024);
                 ex::stream_slot::VALID_DATA_LENGTH.set(v.at(set[1]), 1024);
             });
         },
         "başka bir yerde de kullanılıyor",
         {"/dir/big"}},

        // Entry sets.
        {"a wrong set checksum", [&](Layout& v) { v.at(v.find("b")[0])[2] ^= 0x55; },
         "kayıt kümesinin sağlama toplamı hatalı"},
        {"a wrong name hash",
         [&](Layout& v) { change(v, "b", "", [](Layout& v, auto& set) { v.at(set[1])[4] ^= 0x55; }); },
         "ad özeti hatalı"},
        {"a secondary count past the set",
         [&](Layout& v) { change(v, "b", "", [](Layout& v, auto& set) { v.at(set[0])[1] = 5; }); },
         "ikincil kayıt sayısı 5 (olması gereken 2)"},
        {"a secondary count short of the name",
         [&](Layout& v) { change(v, LONG_NAME, "dir", [](Layout& v, auto& set) { v.at(set[0])[1] = 2; }); },
         "'/dir/" + LONG_NAME + "': ikincil kayıt sayısı 2 (olması gereken 4)"},
        {"a name length beyond the name",
         [&](Layout& v) { change(v, "b", "", [](Layout& v, auto& set) { v.at(set[1])[3] = 20; }); },
         "'/b': ad uzunluğu 20 (olması gereken 1)"},
        {"a valid length above the size",
         [&](Layout& v) {
             change(v, "b", "",
                    [](Layout& v, auto& set) { ex::stream_slot::VALID_DATA_LENGTH.set(v.at(set[1]), 31'000); });
         },
         "geçerli uzunluk 31000, boyut 30000"},
        {"a directory size that is no whole number of clusters",
         [&](Layout& v) {
             change(v, "dir", "", [](Layout& v, auto& set) {
                 ex::DATA_LENGTH.set(v.at(set[1]), 1000);
                 ex::stream_slot::VALID_DATA_LENGTH.set(v.at(set[1]), 1000);
             });
         },
         "dizin boyutu 1000 küme katı değil"},
        {"a directory's length run into the files after it",
         [&](Layout& v) {
             change(v, "dir", "", [](Layout& v, auto& set) { ex::DATA_LENGTH.set(v.at(set[1]), 64 * 1024); });
         },
         "'/dir': dizinin uzunluğu 65536 (olması gereken 1024)"},
        {"a file taken for a directory",
         [&](Layout& v) {
             change(v, "a.txt", "", [](Layout& v, auto& set) {
                 ex::file_slot::ATTRIBUTES.set(v.at(set[0]), fs::fat::attribute::DIRECTORY);
             });
         },
         "dosya yapıldı"},
        {"the rest of a set whose file slot is deleted",
         [&](Layout& v) { v.at(v.find("b")[0])[0] = 0x05; },
         "tür c0 burada geçersiz, silindi",
         {"/b"}},
        {"a set without its stream", [&](Layout& v) { stream(v, "b")[0] = 0x40; }, "akış kaydı yok, silindi", {"/b"}},
        {"an entry named ..",
         [&](Layout& v) {
             change(v, "b", "", [](Layout& v, auto& set) {
                 v.at(set[1])[3] = 2;
                 base::store_le<uint16_t>(v.at(set[2]), 2, '.');
                 base::store_le<uint16_t>(v.at(set[2]), 4, '.');
             });
         },
         "'/..' geçersiz ad, '__' yapıldı",
         {"/b"}},
        {"a primary slot of no known kind", [&](Layout& v) { v.at(v.find("gap").back() + 32)[0] = 0xA0; },
         "tür a0 burada geçersiz"},

        // The boot region, and the boot sector's hints.
        {"a boot region whose copy is sound", [](Layout& v) { v.at(9 * 512 + 3, 1)[0] ^= 0x10; },
         "önyükleme bölgesinin sağlama toplamı hatalı; yedeğinden alındı"},
        {"a boot region whose copy describes another volume",
         [](Layout& v) {
             v.at(100, 1)[0] ^= 0x10;
             v.at(12 * 512 + 92, 1)[0] ^= 0x10;
         },
         "önyükleme bölgesinin sağlama toplamı hatalı; yeniden hesaplandı"},
        {"a boot sector whose signature's first byte is damaged", [](Layout& v) { v.at(510, 1)[0] ^= 0x01; },
         "önyükleme bölgesinin imzası bozuk; yedeğinden alındı"},
        {"a boot sector whose signature's second byte is damaged", [](Layout& v) { v.at(511, 1)[0] ^= 0x80; },
         "önyükleme bölgesinin imzası bozuk; yedeğinden alındı"},
        {"a boot sector whose layout is damaged", [](Layout& v) { v.at(92, 1)[0] ^= 0x10; },
         "önyükleme bölgesinin sağlama toplamı hatalı; yedeğinden alındı"},
        {"a volume left dirty", [](Layout& v) { v.at(106, 1)[0] |= ex::boot_sector::VOLUME_DIRTY; },
         "birim kirli işaretli"},
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        image.disk->bytes = sound;
        Layout volume = layout();
        test.damage(volume);
        expect_repaired(image, test.finding);
        for (const auto& [path, contents] : files) {
            if (!std::ranges::contains(test.damaged, path))
                EXPECT_TRUE(image.get(path) == contents) << path;
        }
    }
}

// A contiguous file whose length is damaged upwards, into the clusters of the files after it, into free space or past
// the heap: the damage is that file's alone. It keeps its valid bytes, and every other file keeps its clusters, which
// a repair by the length alone would hand to it, leaving the others copies or, on a full volume, nothing.
TEST_F(ExfatCheck, ALengthRunningIntoOthersIsDamageToItsOwnEntry) {
    const std::vector<uint8_t> sound = image.disk->bytes;
    const uint32_t cluster = layout().cluster_bytes();
    for (const bool with_checksum : {true, false}) {
        for (const uint64_t length : {uint64_t{5000} + 3 * cluster, uint64_t{200'000}, uint64_t{1} << 40}) {
            SCOPED_TRACE(base::format("length {}{}", length, with_checksum ? "" : ", set checksum left wrong"));
            image.disk->bytes = sound;
            Layout volume = layout();
            const std::vector<size_t> set = volume.find("a.txt");
            ex::DATA_LENGTH.set(volume.at(set[1]), length);
            if (with_checksum)
                volume.fix_checksum(set);
            expect_repaired(image, "'/a.txt': uzunluğu");
            for (const auto& [path, contents] : files)
                EXPECT_TRUE(image.get(path) == contents) << path;
        }
    }
}

// A set's flag, first cluster or length may say that it holds clusters that are another's. Where the volume bears
// out another reading of the set, that reading is taken; where the set's checksum fails, the set claims after every
// sound one, so that it is the one to give way. Either way every other entry keeps its files.
TEST_F(ExfatCheck, ASetThatNamesOthersClustersCostsThemNothing) {
    // A directory that grows after the files were written, so that the FAT links its clusters, and a second one.
    for (int number = 0; number < 40; ++number) {
        const std::string path = base::format("/dir/{:02} şarkı", number);
        image.put(path, base::format("{}", number));
        files[path] = base::format("{}", number);
    }
    files["/other/x"] = pattern(3000, 'x');
    files["/whole"] = pattern(4096, 'w');
    image.put("/whole", files["/whole"]);
    EXPECT_TRUE(image->create("/other", fs::Kind::Directory, OWNER));
    image.put("/other/x", files["/other/x"]);
    image.unmount();
    std::vector<std::string> in_dir;
    for (const auto& [path, contents] : files) {
        if (path.starts_with("/dir/"))
            in_dir.push_back(path);
    }

    struct Case {
        const char* what;
        std::function<void(Layout&, const std::vector<size_t>& dir)> damage;
        std::string finding;
        std::vector<std::string> damaged = {};
        bool only_in_doubt = false; // With a checksum that fits, the set is all there is to go by.
    };
    const auto flags = [](Layout& v, const std::vector<size_t>& set, uint8_t to) { v.at(set[1])[1] = to; };
    const auto first_of = [](Layout& v, const std::vector<size_t>& set, uint32_t to) {
        ex::FIRST_CLUSTER.set(v.at(set[1]), to);
    };
    const Case cases[] = {
        {"a chained directory marked contiguous", [&](Layout& v, auto& dir) { flags(v, dir, 0xff); },
         "'/dir': bitişik işaretli ama kümeleri FAT zincirinde"},
        {"a chained file marked contiguous", [&](Layout& v, auto&) { flags(v, v.find("frag"), 0x03); },
         "'/frag': bitişik işaretli ama kümeleri FAT zincirinde"},
        {"a contiguous file marked as a chain", [&](Layout& v, auto&) { flags(v, v.find("b"), 0x01); },
         "'/b': kümeleri bitişik ama FAT zinciri yok"},
        {"a file of whole clusters taken for a directory",
         [&](Layout& v, auto&) {
             ex::file_slot::ATTRIBUTES.set(v.at(v.find("whole")[0]), fs::fat::attribute::DIRECTORY);
         },
         "'/whole': dizin işaretli ama içeriği kayıt değil; dosya yapıldı",
         {},
         true},
        {"a directory whose first cluster is a file's",
         [&](Layout& v, auto& dir) { first_of(v, dir, v.first_cluster(v.find("b")) + 1); }, "'/dir'", in_dir, true},
        {"a directory whose first cluster is another directory's",
         [&](Layout& v, auto& dir) { first_of(v, dir, v.first_cluster(v.find("other"))); }, "'/dir'", in_dir, true},
    };

    const std::vector<uint8_t> sound = image.disk->bytes;
    for (const Case& test : cases) {
        for (const bool with_checksum : {false, true}) {
            if (with_checksum && test.only_in_doubt)
                continue;
            SCOPED_TRACE(base::format("{}{}", test.what, with_checksum ? "" : ", set checksum left wrong"));
            image.disk->bytes = sound;
            Layout volume = layout();
            const std::vector<size_t> dir = volume.find("dir");
            test.damage(volume, dir);
            if (with_checksum) {
                // Of the sets that the case changed, only the one it names is rewritten.
                for (const std::string_view name : {"dir", "frag", "b"})
                    volume.fix_checksum(volume.find(name));
            }
            expect_repaired(image, test.finding);
            for (const auto& [path, contents] : files) {
                if (!std::ranges::contains(test.damaged, path))
                    EXPECT_TRUE(image.get(path) == contents) << path;
            }
        }
    }
}

// On a volume of one FAT there is one bitmap, whatever its flag of the second says: other systems read the volume,
// and so does this one, which finds nothing to mend.
TEST_F(ExfatCheck, TheOnlyBitmapIsReadWhateverItsFlagSays) {
    Layout volume = layout();
    ASSERT_EQ(ex::boot_sector::FAT_COUNT.get(volume.at(0, 512)), 1);
    volume.root_slot(ex::type::BITMAP)[1] |= ex::bitmap_slot::SECOND_BITMAP;
    ASSERT_TRUE(image.is_sound());
    const CheckReport repaired = check(true);
    EXPECT_TRUE(repaired.clean()) << said;
    EXPECT_EQ(repaired.fixes, 0u) << said;
    for (const auto& [path, contents] : files)
        EXPECT_TRUE(image.get(path) == contents) << path;
}

// A chained directory that lost every link at once, as where a sector of the FAT is gone, is not read as contiguous
// where the clusters after its first begin other directories: those keep their clusters and what they hold.
TEST_F(ExfatCheck, AChainThatLostItsLinksDoesNotSwallowTheDirectoriesAfterIt) {
    EXPECT_TRUE(image->create("/first", fs::Kind::Directory, OWNER));
    EXPECT_TRUE(image->create("/İkinci Düzey", fs::Kind::Directory, OWNER));
    files["/İkinci Düzey/deep"] = "derin";
    image.put("/İkinci Düzey/deep", "derin");
    for (int number = 0; number < 30; ++number) {
        const std::string path = base::format("/first/{:02} şarkı", number);
        files[path] = base::format("{}", number);
        image.put(path, files[path]);
    }
    Layout volume = layout();
    const uint32_t first = volume.first_cluster(volume.find("first"));
    ASSERT_EQ(volume.first_cluster(volume.find("İkinci Düzey")), first + 1);
    ASSERT_NE(volume.link(first), first + 1) << "the directory grew after the next one was made";
    for (uint32_t cluster = first; cluster >= 2 && cluster < volume.end();) {
        const uint32_t next = volume.link(cluster);
        volume.set_fat(cluster, 0);
        cluster = next;
    }

    const CheckReport repaired = check(true);
    EXPECT_EQ(repaired.unrepaired, 0u) << said;
    EXPECT_FALSE(said.contains("kümeleri bitişik ama FAT zinciri yok")) << said;
    EXPECT_TRUE(image.is_sound()) << said;
    for (const auto& [path, contents] : files) {
        if (!path.starts_with("/first/"))
            EXPECT_TRUE(image.get(path) == contents) << path << "\n" << said;
    }
}

// Memory follows the cluster count, not the entry count, so a large directory is checked like a small one.
TEST(ExfatCheckLarge, ADirectoryOf140000EntriesIsSound) {
    constexpr uint32_t COUNT = 140'000;
    static const Format LARGE{"exfat_large", "truncate -s 40M $IMAGE && mkfs.exfat $IMAGE", EXFAT.judge, ""};
    Image image{LARGE};
    ASSERT_TRUE(image->create("/liste", fs::Kind::Directory, OWNER));
    for (uint32_t number = 0; number < COUNT; ++number)
        ASSERT_TRUE(image->create(base::format("/liste/{}", number), fs::Kind::File, OWNER)) << number;
    ASSERT_TRUE(image.is_sound());

    std::string said;
    const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, true);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->clean()) << said;
    EXPECT_EQ(std::tuple(report->files, report->fixes), std::tuple(COUNT, 0u)) << said;
}

} // namespace
} // namespace fs_test
