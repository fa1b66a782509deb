// The disk registry, the choice of the root, the mount table, files and permissions, over disks in memory.
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/format.h"
#include "fs/ext2/layout.h"
#include "fs/permissions.h"
#include "fs/root.h"
#include "fs/vfs.h"
#include "storage/registry.h"
#include "tests/host/fs/image.h"
#include "tests/host/fs/kernel_model.h"
#include "tests/support/log.h"

namespace fs_test {
namespace {

using enum fs::FsError;
using fs::vfs::File;
using support::MemoryDisk;
using Texts = std::vector<std::string>;
namespace vfs = fs::vfs;

constexpr std::string_view SELECTOR = "root=PARTUUID=0badcafe-0102-0304-0506-0708090A0B0C";

// Partitions of 3 MiB at every fourth MiB: EFI, root, exFAT, and one with no file system.
const Format GPT{"gpt", "truncate -s 17M $IMAGE && sgdisk -n 1:1M:+3M -t 1:ef00 -n 2:5M:+3M -t 2:8304 -n 3:9M:+3M "
                        "-n 4:13M:+3M -u 2:0BADCAFE-0102-0304-0506-0708090A0B0C $IMAGE"};

const std::vector<uint8_t>& contents_of(const Format& format) {
    static std::map<std::string_view, std::vector<uint8_t>> made;
    std::vector<uint8_t>& bytes = made[format.name];
    if (bytes.empty())
        bytes = Image{format}.disk->bytes;
    return bytes;
}

std::shared_ptr<MemoryDisk> plain_disk(const Format& format, std::string name) {
    const bool removable = name.starts_with("usb");
    return std::make_shared<MemoryDisk>(contents_of(format),
                                        support::DiskOptions{.name = name, .removable = removable});
}

std::shared_ptr<MemoryDisk> system_disk(std::string name) {
    const auto disk = plain_disk(GPT, name);
    for (size_t mebibyte = 1; const Format* format : {&FAT32, &EXT2, &EXFAT})
        base::copy(std::span{disk->bytes}.subspan(std::exchange(mebibyte, mebibyte + 4) << 20), contents_of(*format));
    return disk;
}

Texts mount_table() {
    Texts table;
    for (const fs::MountInfo& mount : fs::mounts())
        table.push_back(mount.device + " " + mount.point);
    return table;
}

Texts names_in(std::string_view directory) {
    Texts names;
    for (const fs::Metadata& entry : fs::read_dir(directory).value())
        names.push_back(entry.name);
    return names;
}

void put(std::string_view path, std::string_view text) {
    EXPECT_TRUE(fs::write_all(path, base::as_bytes(text))) << path;
}

std::string get(std::string_view path) {
    return std::string{base::as_text(fs::read_all(path).value().span())};
}

class Boot : public testing::Test {
protected:
    ~Boot() override {
        for (const storage::DeviceHandle& disk : storage::disks())
            storage::remove_disk(disk->name());
        KERNEL = {};
        support::take_log();
    }

    // Returns the file systems' status line.
    static std::string boot(std::initializer_list<storage::DeviceHandle> disks) {
        std::ranges::for_each(disks, storage::register_disk);
        kernel::initcall::Detail storage_detail;
        kernel::initcall::Detail detail;
        (void)storage::publish_boot_disks(storage_detail);
        EXPECT_TRUE(fs::init(detail));
        return std::string{detail.view()};
    }
};

TEST_F(Boot, PrefersAFixedDiskAndMountsTheRest) {
    EXPECT_EQ(boot({system_disk("usb0"), system_disk("sata0")}), "ext2 'KOVRA' on sata0p2 at / + 3 more");
    EXPECT_EQ(mount_table(), (Texts{"sata0p2 /", "sata0p1 /boot", "usb0p2 /media/usb0p2", "usb0p3 /media/usb0p3",
                                    "sata0p3 /media/sata0p3"}));
    const std::string log = support::take_log();
    // With the driver's reason.
    EXPECT_TRUE(log.contains("fs: sata0p4 not mountable: operation not supported: önyükleme kesimi: imzası 0x0000; "
                             "sağlam yedeği yok\n"))
        << log;
    EXPECT_EQ(names_in("/tmp"), Texts{});
}

TEST_F(Boot, NoUserCanTakeTheNamesOfTheSelfTest) {
    const auto disk = system_disk("sata0");
    boot({disk});
    ASSERT_TRUE(fs::chmod("/tmp", 01777));
    // What a plain user did to the names that the self-test once used in /tmp.
    for (const std::string_view old : {"/tmp/.kovra-selftest", "/tmp/.kovra-selftest2"}) {
        EXPECT_TRUE(fs::mkdir_as(old, 1000, 1000, 0755));
        EXPECT_TRUE(fs::mkdir_as(base::format("{}/x", old), 1000, 1000, 0755));
    }
    for (const std::string_view path : fs::SELF_TEST_FILES)
        EXPECT_FALSE(fs::may_modify_entry(1000, path, false)) << path;

    storage::remove_disk("sata0");
    boot({disk}); // fails the test if the self-test does
}

TEST_F(Boot, WaitsForTheSelectedPartition) {
    KERNEL.cmdline = SELECTOR;
    KERNEL.while_asleep = [] {
        if (KERNEL.uptime_ms == 3000)
            storage::add_disk(system_disk("usb0"));
    };
    EXPECT_EQ(boot({plain_disk(EXT2, "sata0")}), "ext2 'KOVRA' on usb0p2 at / + 1 more");
    EXPECT_EQ(fs::mount_of("usb0p1"), "/boot");
    EXPECT_EQ(KERNEL.uptime_ms, 3000);
}

TEST_F(Boot, FallsBackWhenTheSelectorNeverMatches) {
    KERNEL.cmdline = SELECTOR;
    EXPECT_EQ(boot({plain_disk(EXT2, "usb0"), plain_disk(FAT32, "ata0")}), "fat32 'DATA' on ata0 at / + 1 more");
    EXPECT_EQ(KERNEL.uptime_ms, 10'000);
}

TEST_F(Boot, TheFirstSelectorDecidesEvenIfMalformed) {
    KERNEL.cmdline = base::format("root=partuuid=0badcafe {}", SELECTOR);
    EXPECT_EQ(boot({}), "no root file system");
    EXPECT_EQ(KERNEL.uptime_ms, 0);
    EXPECT_EQ(error_of(fs::stat("/")), NotMounted);
}

// A disk that fails its test is left out; the sound one beside it is still the root.
TEST_F(Boot, OneUnreadableDiskLeavesTheOthersTheirVolumes) {
    const auto broken = plain_disk(EXT2, "sata1");
    broken->fails = [](auto) { return true; };
    EXPECT_EQ(boot({system_disk("sata0"), broken}), "ext2 'KOVRA' on sata0p2 at / + 1 more");
}

class Vfs : public Boot {
protected:
    Vfs() { boot({disk}); }

    std::shared_ptr<MemoryDisk> disk = system_disk("sata0");
};

TEST_F(Vfs, RemovingADiskDropsItsMountsDeepestFirst) {
    storage::add_disk(system_disk("usb0"));
    storage::add_disk(plain_disk(FAT32, "usb01"));
    ASSERT_TRUE(fs::unmount("/media/usb0p2"));
    ASSERT_TRUE(fs::mount_volume(fs::block_device("usb0p2"), "/media/usb0p1/x"));
    EXPECT_EQ(fs::resolve("/media/usb0p1/x/y")->path, "/y");
    EXPECT_EQ(fs::resolve("/media/usb0p1/xy")->path, "/xy");
    EXPECT_EQ(error_of(fs::unmount("/media/usb0p1")), Busy);

    support::take_log();
    storage::remove_disk("usb0");
    EXPECT_EQ(support::take_log(), "storage: usb0p2 removed, /media/usb0p1/x unmounted\n"
                                   "storage: usb0p1 removed, /media/usb0p1 unmounted\n"
                                   "storage: usb0p3 removed, /media/usb0p3 unmounted\n");
    EXPECT_EQ(names_in("/media"), (Texts{"sata0p3", "usb01"}));
    EXPECT_EQ(names_in("/dev"), (Texts{"null", "zero", "sata0", "usb01", "sata0p1", "sata0p2", "sata0p3", "sata0p4"}));
}

// A power cut in the middle of an operation leaves what only a check mends: on ext2 an inode that no name reaches, on
// FAT32 and exFAT clusters marked used that no entry names. On every file system a volume whose mark says that it was
// left in use is checked and mended when it is mounted, before the system writes to it, and its unmount takes the
// mark away: the host's own checker then accepts it. One whose mark says that it was left whole is mounted as it is,
// and its unmount leaves it byte for byte as it was. A whole volume that another system left marked is mended too,
// where the mark is a finding of its own (ext2's checker counts none).
TEST_F(Vfs, AVolumeLeftInUseIsMendedWhenItIsMounted) {
    for (const Format* format : {&EXT2, &FAT32, &EXFAT}) {
        SCOPED_TRACE(format->name);
        Image image{*format};
        image.put("/kept", "kept");
        image.put("/gone", std::string(20'000, 'g'));
        image.unmount();
        const std::vector<uint8_t> whole = image.disk->bytes;

        // A removal cut after each of its writes in turn, until the checker finds more than the mark in what the disk
        // kept (fsck.exfat -n does not report clusters that nothing uses). ext2's removal leaves nothing unsound
        // wherever it is cut, so there its name goes as a cut in the middle of another would take it.
        const bool counts_the_mark = format != &EXT2;
        std::string said;
        std::vector<uint8_t> cut;
        for (size_t kept = 1; cut.empty() && kept < 20; ++kept) {
            image.disk->bytes = whole;
            image.pull();
            if (format == &EXT2) {
                image.debugfs("unlink gone\nssv state 0\n");
            } else {
                size_t writes = 0;
                image.disk->fails = [&](MemoryDisk::Transfer transfer) { return transfer.write && writes++ >= kept; };
                (void)image->remove("/gone");
                image.pull();
                image.disk->fails = nullptr;
            }
            if (check(image, false, said).findings() > (counts_the_mark ? 1u : 0u))
                cut = image.disk->bytes;
            image.pull();
        }
        ASSERT_FALSE(cut.empty());
        ASSERT_TRUE(marked_in_use(*format, cut));

        struct Case {
            const char* what;
            const std::vector<uint8_t>& bytes;
            bool left_in_use;
            std::string_view said;
        };
        for (const Case& test :
             {Case{"cut", cut, true, "its check mended "}, Case{"cut, then marked whole", cut, false, ""},
              Case{"whole, and marked", whole, true,
                   counts_the_mark ? "its check mended 1 problems" : "its check found it whole"}}) {
            SCOPED_TRACE(test.what);
            const auto stick =
                std::make_shared<MemoryDisk>(test.bytes, support::DiskOptions{.name = "usb1", .removable = true});
            const std::vector<uint32_t> words = mark_words(*format, stick->bytes);
            if (marked_in_use(*format, stick->bytes) != test.left_in_use)
                set_mark_words(*format, stick->bytes, flipped(*format, words, in_use_flag(*format).flag));
            const std::vector<uint8_t> before = stick->bytes;
            support::take_log();
            storage::add_disk(stick);
            const std::string log = support::take_log();
            EXPECT_EQ(get("/media/usb1/kept"), "kept");
            ASSERT_TRUE(fs::unmount("/media/usb1"));
            storage::remove_disk("usb1");

            EXPECT_FALSE(marked_in_use(*format, stick->bytes));
            image.disk->bytes = stick->bytes;
            if (test.left_in_use) {
                EXPECT_TRUE(log.contains(base::format("fs: usb1 was left in use; {}", test.said))) << log;
                EXPECT_TRUE(image.is_sound()) << image.output;
                EXPECT_TRUE(check(image, false, said).clean()) << said;
            } else {
                EXPECT_FALSE(log.contains("left in use")) << log;
                EXPECT_TRUE(stick->bytes == before);
                EXPECT_FALSE(check(image, false, said).clean());
            }
            image.pull();
        }
    }
}

// A mount whose mend at mount was declined takes no mark away at its end, though it wrote, so that the next mount (or
// fsck -y) still knows of what a cut may have left: on ext2 a feature that the checker does not know, on FAT32 and
// exFAT a sector that only the check reads and the disk cannot give (the second FAT, the copy of the boot region).
// The next mount that can mend the volume does, and its unmount takes the mark away.
TEST_F(Vfs, AVolumeWhoseMendWasDeclinedKeepsItsMark) {
    for (const Format* format : {&EXT2, &FAT32, &EXFAT}) {
        SCOPED_TRACE(format->name);
        Image image{*format};
        image.put("/kept", "kept");
        image.unmount();
        std::vector<uint8_t> bytes = image.disk->bytes;
        set_mark_words(*format, bytes, flipped(*format, mark_words(*format, bytes), in_use_flag(*format).flag));
        const auto stick = std::make_shared<MemoryDisk>(bytes, support::DiskOptions{.name = "usb1", .removable = true});

        const auto decline = [&](bool declined) {
            if (format == &EXT2) {
                using fs::ext2::superblock::COMPATIBLE_FEATURES;
                const base::MutableBytes primary = std::span{stick->bytes}.subspan(fs::ext2::superblock::POSITION);
                const uint32_t unknown = 0x1000;
                COMPATIBLE_FEATURES.set(primary,
                                        (COMPATIBLE_FEATURES.get(primary) & ~unknown) | (declined ? unknown : 0));
                return;
            }
            uint64_t first = 12; // exFAT's copy of the boot region, 12 sectors
            uint64_t length = 12;
            if (format == &FAT32) {
                length = base::load_le<uint32_t>(stick->bytes, 36);
                first = base::load_le<uint16_t>(stick->bytes, 14) + length;
            }
            // The mount reads where the second FAT begins; the check compares all of it.
            const uint64_t unread = format == &FAT32 ? first + 1 : first;
            stick->fails = nullptr;
            if (declined)
                stick->fails = [=](MemoryDisk::Transfer transfer) {
                    return !transfer.write && transfer.lba + transfer.count > unread && transfer.lba < first + length;
                };
        };
        for (const bool declined : {true, false}) {
            SCOPED_TRACE(declined ? "declined" : "mended by the next mount");
            decline(declined);
            support::take_log();
            storage::add_disk(stick);
            const std::string log = support::take_log();
            EXPECT_EQ(declined, log.contains("fs: usb1 was left in use, and its check failed")) << log;
            EXPECT_EQ(!declined, log.contains("fs: usb1 was left in use; its check")) << log;
            EXPECT_EQ(get("/media/usb1/kept"), "kept");
            put(base::format("/media/usb1/new{}", declined), "new");
            ASSERT_TRUE(fs::unmount("/media/usb1"));
            storage::remove_disk("usb1");
            decline(false);

            EXPECT_EQ(marked_in_use(*format, stick->bytes), declined);
            image.disk->bytes = stick->bytes;
            if (!declined)
                EXPECT_TRUE(image.is_sound()) << image.output;
            image.pull();
        }
    }
}

TEST_F(Vfs, AVolumeWithOpenFilesIsNotMountedASecondTime) {
    storage::add_disk(plain_disk(FAT32, "usb0"));
    EXPECT_EQ(error_of(storage::rescan("usb0")), storage::VOLUME_IS_MOUNTED);
    EXPECT_EQ(error_of(storage::rescan("usb9")), storage::NO_SUCH_DISK);
    EXPECT_EQ(error_of(fs::mount_volume(fs::block_device("usb0"), "/again")), Busy);

    std::optional file = File::open("/media/usb0/file", vfs::REPLACE).value();
    ASSERT_TRUE(fs::unmount("/media/usb0"));
    EXPECT_EQ(file->write(base::as_bytes("late")), 4);
    EXPECT_EQ(storage::rescan("usb0"), 1);
    EXPECT_FALSE(fs::mount_of("usb0"));

    file.reset();
    EXPECT_EQ(storage::rescan("usb0"), 1);
    EXPECT_EQ(get("/media/usb0/file"), "late");

    // Another stick that gets the same name has nothing to do with the old one's files.
    file = File::open("/media/usb0/file", vfs::READ).value();
    storage::remove_disk("usb0");
    storage::add_disk(plain_disk(EXFAT, "usb0"));
    EXPECT_TRUE(fs::mount_of("usb0"));
}

TEST_F(Vfs, MountPointsShowAsDirectories) {
    EXPECT_EQ(names_in("/"), (Texts{"lost+found", "tmp", "var", "boot", "media", "dev"}));
    EXPECT_EQ(fs::stat("/boot")->name, "boot");
    EXPECT_TRUE(fs::stat("/media")->read_only);

    File media = File::open("/media", vfs::READ).value();
    EXPECT_EQ(media.dir_entry(0).value()->name, "sata0p3");
    EXPECT_EQ(error_of(media.read({})), IsDirectory);

    File root = File::open("/", vfs::READ).value();
    EXPECT_FALSE(root.dir_entry(3).value());
    put("/new", "");
    EXPECT_FALSE(root.dir_entry(3).value());

    EXPECT_EQ(error_of(fs::remove("/boot")), Busy);
    EXPECT_EQ(error_of(fs::rename("/new", "/boot/new")), NotSupported);
    EXPECT_EQ(error_of(fs::chmod("/boot", 0)), NotSupported);
    EXPECT_EQ(error_of(fs::mkdir_as("/devices", 0, 0, 0755)), PermissionDenied);
}

TEST_F(Vfs, AnOpenDirectoryListsPageByPage) {
    EXPECT_TRUE(fs::mkdir_as("/boot/many", 0, 0, 0755));
    Texts expected;
    for (size_t number = 0; number < fs::LISTING_PAGE + 10; ++number)
        put(expected.emplace_back(base::format("/boot/many/f{}", number)), "");

    File many = File::open("/boot/many", vfs::READ).value();
    for (size_t index = 0; index < expected.size(); ++index)
        ASSERT_EQ("/boot/many/" + many.dir_entry(index).value()->name, expected[index]) << index;
    EXPECT_FALSE(many.dir_entry(expected.size()).value());
    EXPECT_EQ("/boot/many/" + many.dir_entry(1).value()->name, expected[1]);
}

TEST_F(Vfs, OpenFlags) {
    for (const std::string path : {"/file", "/boot/file", "/media/sata0p3/file"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(error_of(File::open(path, vfs::READ)), NotFound);
        File first = File::open(path, vfs::WRITE | vfs::CREATE | vfs::APPEND).value();
        File second = File::open(path, vfs::WRITE | vfs::APPEND).value();
        EXPECT_TRUE(first.write(base::as_bytes("a")) && second.write(base::as_bytes("b")) &&
                    first.write(base::as_bytes("c")));
        EXPECT_EQ(error_of(first.read({})), PermissionDenied);

        EXPECT_EQ(error_of(File::open(path, vfs::CREATE | vfs::TRUNCATE)->write({})), PermissionDenied);
        EXPECT_EQ(get(path), "abc");
        EXPECT_EQ(error_of(File::open(fs::join(path, ".."), vfs::WRITE)), NotDirectory);
        EXPECT_EQ(error_of(first.dir_entry(0)), NotDirectory);
    }
}

TEST_F(Vfs, DiskNodesAreAddressedInBytes) {
    File node = File::open("/dev/sata0p4", vfs::READ | vfs::WRITE).value();
    std::ranges::fill(std::span{disk->bytes}.subspan(13 << 20, 2048), '.');
    node.seek(1000);
    EXPECT_EQ(node.write(base::as_bytes(std::string(100, 'x'))), 100);
    EXPECT_EQ(get("/dev/sata0p4").substr(999, 102), "." + std::string(100, 'x') + ".");

    std::array<uint8_t, 8> bytes{};
    node.seek(node.size() - 3);
    EXPECT_EQ(node.write(bytes), 3);
    for (const uint64_t position : {node.size(), UINT64_MAX}) {
        node.seek(position);
        EXPECT_EQ(node.read(bytes), 0);
        EXPECT_EQ(error_of(node.write(bytes)), NoSpace);
    }
}

TEST_F(Vfs, OnlyTheGuardsHolderChangesTheProtectedFile) {
    const std::string_view marker = fs::PROTECTED_FILE;
    ASSERT_TRUE(fs::mkdir_as("/etc", 0, 0, 0755) && fs::mkdir_as("/etc/kovra", 0, 0, 0755));
    EXPECT_EQ(error_of(File::open(marker, vfs::CREATE)), PermissionDenied);
    EXPECT_EQ(error_of(fs::mkdir_as(marker, 0, 0, 0755)), PermissionDenied);

    EXPECT_TRUE(fs::with_protected([&] {
        put(marker, "hash");
        KERNEL.thread_id = 2;
        EXPECT_TRUE(fs::guarded("/etc/kovra/education/", false));
    }));
    KERNEL.thread_id = 1;

    ASSERT_TRUE(fs::unmount("/boot"));
    for (const auto refusal :
         {error_of(File::open(marker, vfs::APPEND)), error_of(fs::chown(marker, 5, 5)), error_of(fs::remove(marker)),
          error_of(fs::rename("/etc", "/old")), error_of(fs::rename("/tmp", "/etc/kovra")),
          error_of(fs::mount_volume(fs::block_device("sata0p1"), "/etc/kovra"))})
        EXPECT_EQ(refusal, PermissionDenied);
    EXPECT_EQ(get(marker), "hash");
}

// A holder that never gives the guard back, as a kernel module of root's may be, costs the others a bounded wait and
// an error; one that gives it back in time lets them in.
TEST_F(Vfs, AGuardThatIsNotGivenBackIsAnError) {
    const uint64_t start = KERNEL.uptime_ms;
    fs::GUARD_OWNER = 9;
    EXPECT_EQ(fs::with_protected([] { return 5; }), std::nullopt);
    EXPECT_LE(KERNEL.uptime_ms - start, fs::GUARD_WAIT_MS + 1);
    EXPECT_EQ(fs::GUARD_OWNER, 9);

    KERNEL.while_asleep = [&] {
        if (KERNEL.uptime_ms >= start + fs::GUARD_WAIT_MS + 100)
            fs::GUARD_OWNER = 0;
    };
    EXPECT_EQ(fs::with_protected([] { return 5; }), 5);
    EXPECT_EQ(fs::GUARD_OWNER, 0);
    KERNEL.while_asleep = [] {};
}

TEST_F(Vfs, Permissions) {
    using enum fs::Access;
    const auto make = [](std::string_view path, uint32_t uid, uint32_t gid, uint16_t mode) {
        put(path, "");
        EXPECT_TRUE(fs::chown(path, uid, gid) && fs::chmod(path, mode));
    };
    ASSERT_TRUE(fs::mkdir_as("/private", 5, 5, 0700) && fs::chmod("/tmp", 01777));
    make("/private/open", 5, 5, 0666);
    make("/tmp/fives", 5, 70'000, 0640);

    const std::tuple<uint32_t, const char*, fs::Access, bool> cases[] = {
        {0, "/private/open", Write, true}, {0, "/private/open", Execute, false}, {0, "/private", Execute, true},
        {5, "/private/open", Write, true}, {7, "/private/open", Read, false},    {7, "/private/missing", Read, false},
        {7, "/tmp/fives", Read, false},    {70'000, "/tmp/fives", Read, true},   {70'000, "/tmp/fives", Write, false},
        {7, "/tmp/missing", Write, true},  {7, "/dev/null", Write, true},        {7, "/dev/sata0", Read, false},
        {7, "/boot/a", Read, true},        {7, "/boot/a", Write, false},         {7, "/boot/home/7/a", Write, false},
    };
    for (const auto& [uid, path, access, allowed] : cases)
        EXPECT_EQ(fs::may_access(uid, path, access), allowed) << uid << " " << path;

    EXPECT_FALSE(fs::may_lookup(7, "/private/open"));
    EXPECT_FALSE(fs::may_modify_entry(7, "/new", false));
    EXPECT_TRUE(fs::may_modify_entry(7, "/tmp/new", false));
    EXPECT_FALSE(fs::may_modify_entry(7, "/tmp/fives", true));
    EXPECT_TRUE(fs::may_modify_entry(5, "/tmp/fives", true));

    // A refused removal of what is not there says that it is missing, unless the user may not even see that.
    const std::tuple<uint32_t, const char*, std::optional<fs::FsError>> removals[] = {
        {7, "/tmp/fives", PermissionDenied},
        {7, "/tmp/missing", NotFound},
        {7, "/missing", NotFound},
        {7, "/boot/missing", NotFound},
        {7, "/private/missing", PermissionDenied},
        {5, "/tmp/fives", std::nullopt},
    };
    for (const auto& [uid, path, error] : removals)
        EXPECT_EQ(error_of(fs::may_remove(uid, path)), error) << uid << " " << path;

    // Opening as a user: the checks above, and what it creates is the user's.
    const std::tuple<const char*, uint32_t, std::optional<fs::FsError>> opens[] = {
        {"/private/open", vfs::READ, PermissionDenied}, {"/tmp/fives", vfs::WRITE, PermissionDenied},
        {"/tmp/missing", vfs::READ, NotFound},          {"/new", vfs::REPLACE, PermissionDenied},
        {"/tmp/sevens", vfs::REPLACE, std::nullopt},    {"/tmp/sevens", vfs::READ | vfs::APPEND, std::nullopt},
    };
    for (const auto& [path, flags, error] : opens)
        EXPECT_EQ(error_of(fs::open_as(7, path, flags)), error) << path << " " << flags;
    EXPECT_EQ(fs::stat("/tmp/sevens")->uid, 7u);
    EXPECT_TRUE(fs::chmod("/tmp/sevens", 0600, fs::UserRights{7}));
    EXPECT_EQ(error_of(fs::chmod("/tmp/fives", 0666, fs::UserRights{7})), PermissionDenied);
    EXPECT_EQ(error_of(fs::chmod("/tmp/missing", 0666, fs::UserRights{7})), NotFound);
    EXPECT_EQ(error_of(File::open("/tmp/sevens", vfs::REPLACE | vfs::CREATE_ONLY)), Exists);

    for (const char* point : {"/", "/boot", "/media", "/tmp/media/a"})
        EXPECT_TRUE(fs::may_unmount(0, point) && !fs::may_unmount(7, point)) << point;
    EXPECT_TRUE(fs::may_unmount(7, "/media/usb0"));
}

TEST(Paths, PlainPaths) {
    const std::pair<const char*, bool> cases[] = {
        {"/", true},    {"/p/q", true}, {"/.p/q..", true}, {"/p/...", true},  {"", false},
        {"p/q", false}, {"/p/", false}, {"//p", false},    {"/p/./q", false}, {"/p/..", false}};
    for (const auto& [path, plain] : cases)
        EXPECT_EQ(fs::is_plain_path(path), plain) << path;
}

TEST(Paths, Components) {
    const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
        {"", {}}, {"/", {}}, {"///", {}}, {"a", {"a"}}, {"/p//q/./", {"p", "q", "."}}, {"x/y", {"x", "y"}}};
    for (const auto& [path, pieces] : cases) {
        const fs::Components found = fs::components(path);
        EXPECT_EQ(std::ranges::to<std::vector<std::string_view>>(found), pieces) << path;
        EXPECT_EQ(found.size(), pieces.size()) << path;
        EXPECT_EQ(found.empty(), pieces.empty()) << path;
    }
}

// What a path names is found by walking it. Each case is asked of every file system, and of the build machine's own
// Linux in a folder of its own, over the same tree: d1/ d2/g.txt d3/ d4/ f.txt f2.txt. A path whose "." and ".."
// pass only through folders that are there leads where its text says; each such case has a twin through a name that
// is missing or a file, whose answer only a walk gives.
enum class Op : uint8_t { Stat, Remove, Mkdir, Read, Write, Rename };

struct PathCase {
    Op op;
    const char* path;
    std::optional<fs::FsError> answer;
    int linux_errno; // Linux's answer, 0 for success
    const char* to = "";
};

constexpr std::string_view TREE_FOLDERS[] = {"d1", "d2", "d3", "d4"};
constexpr std::string_view TREE_FILES[] = {"d2/g.txt", "f.txt", "f2.txt"};

const PathCase PATH_CASES[] = {
    {Op::Remove, "d3/yok/..", NotFound, ENOENT},
    {Op::Remove, "d1/f.txt/..", NotFound, ENOENT},
    {Op::Remove, "d2/g.txt/..", NotDirectory, ENOTDIR},
    {Op::Remove, "d4/.", InvalidPath, EINVAL},
    {Op::Remove, "d4/..", InvalidPath, ENOTEMPTY}, // both refuse; Linux says why its parent cannot go
    {Op::Remove, "f2.txt/", NotDirectory, ENOTDIR},
    {Op::Remove, "yok/../f2.txt", NotFound, ENOENT},
    {Op::Mkdir, "yok2/../n1", NotFound, ENOENT},
    {Op::Mkdir, "f.txt/x/..", NotDirectory, ENOTDIR},
    {Op::Mkdir, "d1/..", Exists, EEXIST},
    {Op::Mkdir, "d1/yok/..", NotFound, ENOENT},
    {Op::Mkdir, "yok/.", NotFound, ENOENT},
    {Op::Mkdir, "n2/", std::nullopt, 0},
    {Op::Mkdir, "d1/./n3//", std::nullopt, 0},
    {Op::Read, "f.txt/../f.txt", NotDirectory, ENOTDIR},
    {Op::Read, "d3/../f.txt", std::nullopt, 0},
    {Op::Read, "./d2/./g.txt", std::nullopt, 0},
    {Op::Read, "./d2/./g.txt/.", NotDirectory, ENOTDIR},
    {Op::Write, "n4/", IsDirectory, EISDIR},
    {Op::Write, "d1", IsDirectory, EISDIR},
    {Op::Write, "d2/g.txt/../../d1", NotDirectory, ENOTDIR},
    {Op::Write, "d3/yok/../n5", NotFound, ENOENT},
    {Op::Stat, ".", std::nullopt, 0},
    {Op::Stat, "..", std::nullopt, 0},
    {Op::Stat, "d1/./../d1/", std::nullopt, 0},
    {Op::Stat, "yok/./../d1/", NotFound, ENOENT},
    {Op::Stat, "d3//", std::nullopt, 0},
    {Op::Stat, "f.txt/", NotDirectory, ENOTDIR},
    {Op::Stat, "f.txt/.", NotDirectory, ENOTDIR},
    {Op::Stat, "f.txt/..", NotDirectory, ENOTDIR},
    {Op::Rename, "f.txt/", NotDirectory, ENOTDIR, "f3.txt"},
    {Op::Rename, "d3/yok/..", NotFound, ENOENT, "d5"},
    {Op::Rename, "f.txt", NotDirectory, ENOTDIR, "n6/"},
    {Op::Rename, "f2.txt", NotFound, ENOENT, "yok/../f4.txt"},
    {Op::Rename, "f2.txt", std::nullopt, 0, "d3/../f4.txt"},
};

std::optional<fs::FsError> kovra_answer(const PathCase& row, const std::string& base) {
    const std::string path = fs::join(base, row.path);
    switch (row.op) {
    case Op::Stat: return error_of(fs::stat(path));
    case Op::Remove: return error_of(fs::remove(path));
    case Op::Mkdir: return error_of(fs::mkdir_as(path, 0, 0, 0755));
    case Op::Read: return error_of(fs::read_all(path));
    case Op::Write: return error_of(fs::write_all(path, base::as_bytes("x")));
    case Op::Rename: return error_of(fs::rename(path, fs::join(base, row.to)));
    }
    std::unreachable();
}

int linux_answer(const PathCase& row, const std::string& base) {
    const std::string path = base + "/" + row.path;
    const auto result = [&]() -> int {
        struct stat found{};
        switch (row.op) {
        case Op::Stat: return ::stat(path.c_str(), &found);
        case Op::Remove:
            if (::unlink(path.c_str()) == 0 || errno != EISDIR)
                return errno == 0 ? 0 : -1;
            errno = 0;
            return ::rmdir(path.c_str());
        case Op::Mkdir: return ::mkdir(path.c_str(), 0755);
        case Op::Read:
        case Op::Write: {
            const int file = ::open(path.c_str(), row.op == Op::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return file < 0 ? -1 : ::close(file);
        }
        case Op::Rename: return ::rename(path.c_str(), (base + "/" + row.to).c_str());
        }
        std::unreachable();
    };
    errno = 0;
    return result() == 0 ? 0 : errno;
}

class Walks : public Vfs {
protected:
    static void make_tree(std::string_view base) {
        for (const std::string_view folder : TREE_FOLDERS)
            ASSERT_TRUE(fs::mkdir_as(fs::join(base, folder), 0, 0, 0755));
        for (const std::string_view file : TREE_FILES)
            put(fs::join(base, file), "text");
    }

    static void expect_tree(std::string_view base) {
        for (const std::string_view folder : TREE_FOLDERS)
            EXPECT_TRUE(fs::stat(fs::join(base, folder)).value_or(fs::Metadata{}).is_directory()) << base << folder;
    }
};

TEST_F(Walks, EveryCaseGetsTheAnswerOfAWalkOnEveryFileSystem) {
    const std::filesystem::path linux_base = std::filesystem::temp_directory_path() / base::format("walk-{}", getpid());
    for (const std::string_view base : {"/tmp/t", "/boot/t", "/media/sata0p3/t"}) {
        std::filesystem::remove_all(linux_base);
        std::filesystem::create_directories(linux_base);
        for (const std::string_view folder : TREE_FOLDERS)
            std::filesystem::create_directory(linux_base / folder);
        for (const std::string_view file : TREE_FILES)
            std::ofstream{linux_base / file} << "text";

        ASSERT_TRUE(fs::mkdir_as(base, 0, 0, 0755));
        make_tree(base);
        for (const PathCase& row : PATH_CASES) {
            EXPECT_EQ(kovra_answer(row, std::string{base}), row.answer) << base << " " << row.path;
            EXPECT_EQ(linux_answer(row, linux_base), row.linux_errno) << "Linux: " << row.path;
        }
        expect_tree(base);
        EXPECT_EQ(get(fs::join(base, "f4.txt")), "text") << base;
    }
    std::filesystem::remove_all(linux_base);
}

TEST_F(Walks, DotsAndSlashesAtEveryPositionAndAcrossMounts) {
    make_tree("/tmp");
    const std::pair<const char*, const char*> names[] = {
        {"/", "/"},
        {"/..", "/"},
        {"/../../tmp", "tmp"},
        {"//tmp///d1/", "d1"},
        {"/./tmp/./d1/.", "d1"},
        {"/tmp/d1/..", "tmp"},
        {"/media/sata0p3/..", "media"},
        {"/media/sata0p3/../sata0p3/.", "sata0p3"},
        {"/boot/..", "/"},
        {"/dev/../tmp", "tmp"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(fs::stat(path).value_or(fs::Metadata{.name = "missing"}).name, name) << path;

    // A walk goes on from what it found, spelled as the volume spells it.
    EXPECT_EQ(fs::walked_path("/media/sata0p3/../../tmp/./d1"), "/tmp/d1");
    EXPECT_EQ(fs::walked_path("d1/../f.txt", "/tmp"), "/tmp/f.txt");
    put("/boot/Mixed.txt", "");
    EXPECT_EQ(fs::walked_path("/boot/MIXED.TXT"), "/boot/Mixed.txt");
    EXPECT_EQ(error_of(fs::walked_path("/tmp/yok/../d1")), NotFound);

    // A mount point is found by the text that mounted it, below a folder that its volume spells otherwise too.
    ASSERT_TRUE(fs::mkdir_as("/boot/Sub", 0, 0, 0755));
    storage::add_disk(plain_disk(EXFAT, "usb0"));
    ASSERT_TRUE(fs::unmount("/media/usb0") && fs::mount_volume(fs::block_device("usb0"), "/boot/sub/usb"));
    put("/boot/sub/usb/on-the-stick", "");
    EXPECT_EQ(fs::walked_path("/boot/sub/usb/../usb/on-the-stick"), "/boot/sub/usb/on-the-stick");
    EXPECT_EQ(fs::walked_path("/boot/sub/usb/.."), "/boot/Sub");
    EXPECT_TRUE(std::ranges::contains(names_in("/boot/sub/usb"), "on-the-stick"));
    EXPECT_EQ(error_of(fs::walked_path("/dev/null/..")), NotDirectory);
    EXPECT_EQ(error_of(fs::remove("/media/sata0p3/.")), InvalidPath);
    EXPECT_EQ(error_of(fs::remove("/media/sata0p3/d/..")), NotFound);
    EXPECT_EQ(error_of(fs::remove("/tmp/d1/../..")), InvalidPath);
    expect_tree("/tmp");
}

// ext2 stores 255 bytes of a name, FAT32 255 bytes of UTF-8 and exFAT 255 UTF-16 units: each is made, listed and
// found whole, and one longer is refused before anything is made.
TEST_F(Walks, NamesAreWholeOrRefused) {
    const auto times = [](std::string_view piece, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    const std::tuple<const char*, std::string, bool> names[] = {
        {"/tmp", times("a", 255), true},
        {"/tmp", times("a", 256), false},
        {"/tmp", times("ş", 128), false},
        {"/boot", times("a", 255), true},
        {"/boot", times("a", 256), false},
        {"/media/sata0p3", times("ş", 255), true},
        {"/media/sata0p3", times("ş", 256), false},
        {"/media/sata0p3", times("😀", 127), true},
        {"/media/sata0p3", times("😀", 128), false},
    };
    for (const auto& [folder, name, fits] : names) {
        const std::string path = fs::join(folder, name);
        const std::string file = fs::join(path, name);
        if (!fits) {
            EXPECT_EQ(error_of(fs::mkdir_as(path, 0, 0, 0755)), NameTooLong) << path;
            EXPECT_EQ(error_of(fs::write_all(path, {})), NameTooLong) << path;
            EXPECT_EQ(error_of(fs::stat(path)), NameTooLong) << path;
            EXPECT_FALSE(std::ranges::contains(names_in(folder), name.substr(0, 255)));
            continue;
        }
        ASSERT_TRUE(fs::mkdir_as(path, 0, 0, 0755)) << path;
        put(file, "whole");
        EXPECT_TRUE(std::ranges::contains(names_in(folder), name)) << path;
        EXPECT_EQ(names_in(path), Texts{name});
        EXPECT_EQ(get(file), "whole");
        ASSERT_TRUE(fs::remove(file) && fs::remove(path)) << path;
    }
}

// A walk keeps what it last read of a folder while nothing changes: each change is seen by the next walk, whether it
// changes the folder's rights, replaces the folder under its name, or adds and takes away names in it.
TEST_F(Walks, WhatAWalkRemembersOfAFolderGoesWithEachChange) {
    const fs::UserRights seven{7};
    ASSERT_TRUE(fs::mkdir_as("/tmp/kept", 0, 0, 0755));
    put("/tmp/kept/file", "first");
    EXPECT_TRUE(fs::stat("/tmp/kept/file", seven));
    ASSERT_TRUE(fs::chmod("/tmp/kept", 0700));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/file", seven)), PermissionDenied);
    ASSERT_TRUE(fs::chmod("/tmp/kept", 0755));
    EXPECT_TRUE(fs::stat("/tmp/kept/file", seven));

    ASSERT_TRUE(fs::rename("/tmp/kept", "/tmp/old"));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/file", seven)), NotFound);
    ASSERT_TRUE(fs::mkdir_as("/tmp/kept", 0, 0, 0700));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/file", seven)), PermissionDenied);
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/file")), NotFound);
    put("/tmp/kept/file", "second");
    EXPECT_EQ(get("/tmp/kept/file"), "second");
    EXPECT_EQ(get("/tmp/old/file"), "first");

    for (const std::string_view name : {"a", "b", "c"})
        put(fs::join("/tmp/kept", name), name);
    ASSERT_TRUE(fs::remove("/tmp/kept/b"));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/b")), NotFound);
    EXPECT_EQ(get("/tmp/kept/c"), "c");
    EXPECT_EQ(names_in("/tmp/kept"), (Texts{"file", "a", "c"}));

    // A change that a walk makes where the remembered one ended is seen too, and what one user's walk found is
    // judged again for the next.
    ASSERT_TRUE(fs::chmod("/tmp/kept", 0755) && fs::mkdir_as("/tmp/kept/sub", 0, 0, 0755));
    put("/tmp/kept/sub/a", "a");
    EXPECT_TRUE(fs::stat("/tmp/kept/sub/a", seven));
    ASSERT_TRUE(fs::chmod("/tmp/kept/sub/.", 0700));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/sub/a", seven)), PermissionDenied);
    ASSERT_TRUE(fs::chmod("/tmp/kept/sub/.", 0755) && fs::chmod("/tmp/kept/.", 0700));
    EXPECT_TRUE(fs::stat("/tmp/kept/sub/a"));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/sub/a", seven)), PermissionDenied);

    // A volume mounted on the folder, and taken away again.
    storage::add_disk(plain_disk(EXFAT, "usb0"));
    ASSERT_TRUE(fs::unmount("/media/usb0") && fs::mount_volume(fs::block_device("usb0"), "/tmp/kept"));
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/a")), NotFound);
    put("/tmp/kept/on-the-stick", "");
    EXPECT_TRUE(fs::stat("/tmp/kept/on-the-stick"));
    ASSERT_TRUE(fs::unmount("/tmp/kept"));
    EXPECT_EQ(get("/tmp/kept/a"), "a");
    EXPECT_EQ(error_of(fs::stat("/tmp/kept/on-the-stick")), NotFound);
}

// Many folders in turn, and deep paths in turn, each go on from what a walk remembered of their folder, and each is
// still judged again and seen to change: a rename deep on one path, rights taken away on another, a volume mounted
// over a remembered folder.
TEST_F(Walks, FoldersInTurnAreEachRememberedAndStillSeenToChange) {
    const fs::UserRights seven{7};
    ASSERT_TRUE(fs::mkdir_as("/tmp/rr", 0, 0, 0755));
    for (int folder = 0; folder < 40; ++folder) {
        ASSERT_TRUE(fs::mkdir_as(base::format("/tmp/rr/d{}", folder), 0, 0, 0755));
        put(base::format("/tmp/rr/d{}/f", folder), "");
    }
    for (int round = 0; round < 2; ++round) {
        for (int folder = 0; folder < 40; ++folder)
            ASSERT_TRUE(fs::stat(base::format("/tmp/rr/d{}/f", folder), seven)) << folder;
    }
    EXPECT_GT(fs::walk_memory().folders, 30u);

    std::string deep[2] = {"/tmp/a", "/tmp/b"};
    for (std::string& path : deep) {
        ASSERT_TRUE(fs::mkdir_as(path, 0, 0, 0755));
        for (int level = 0; level < 31; ++level) {
            path += base::format("/{}", level);
            ASSERT_EQ(error_of(fs::mkdir_as(path, 0, 0, 0755)), std::nullopt) << path;
        }
        put(path + "/leaf", "");
    }
    for (int round = 0; round < 3; ++round) {
        for (const std::string& path : deep)
            ASSERT_TRUE(fs::stat(path + "/leaf", seven)) << path;
    }
    ASSERT_TRUE(fs::rename("/tmp/a/0/1/2", "/tmp/a/0/1/moved"));
    EXPECT_EQ(error_of(fs::stat(deep[0] + "/leaf")), NotFound);
    EXPECT_TRUE(fs::stat(deep[1] + "/leaf", seven));
    ASSERT_TRUE(fs::chmod("/tmp/b/0/1/2/3", 0700));
    EXPECT_EQ(error_of(fs::stat(deep[1] + "/leaf", seven)), PermissionDenied);
    EXPECT_TRUE(fs::stat(deep[1] + "/leaf"));
    EXPECT_EQ(error_of(fs::stat(deep[1] + "/leaf", seven)), PermissionDenied);

    storage::add_disk(plain_disk(EXFAT, "usb0"));
    ASSERT_TRUE(fs::unmount("/media/usb0"));
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(fs::stat("/tmp/rr/d5/f"));
    ASSERT_TRUE(fs::mount_volume(fs::block_device("usb0"), "/tmp/rr/d5"));
    EXPECT_EQ(error_of(fs::stat("/tmp/rr/d5/f")), NotFound);
    EXPECT_TRUE(fs::stat("/tmp/rr/d6/f"));
}

// One user who looks up more names than the entry cache holds pushes out none of what another user's walks or the
// system's found: each keeps his floor, and the greedy one takes only the rest.
TEST_F(Walks, OneUsersFloodOfNamesLeavesTheEntriesOfOthers) {
    const fs::UserRights seven{7};
    const fs::UserRights stranger{4242}; // no account has this uid
    ASSERT_TRUE(fs::mkdir_as("/tmp/many", 0, 0, 0777));

    std::string deep = "/tmp/sevens";
    ASSERT_TRUE(fs::mkdir_as(deep, 7, 7, 0755));
    for (int level = 0; level < 31; ++level) {
        deep += base::format("/{}", level);
        ASSERT_TRUE(fs::mkdir_as(deep, 7, 7, 0755));
    }
    put(deep + "/leaf", "");
    // With a dot on the way, the walk looks up each name rather than go on from a folder that a walk remembered.
    const std::string dotted = "/tmp/./" + deep.substr(5) + "/leaf";
    ASSERT_TRUE(fs::stat(dotted, seven));
    EXPECT_EQ(error_of(fs::stat("/tmp/many/first", stranger)), NotFound); // "tmp", which both pass, is his now
    const size_t sevens = fs::walk_memory(7).entries_of_owner;
    const size_t systems = fs::walk_memory(0).entries_of_owner;
    ASSERT_GE(sevens, 31u);

    const size_t flood = 2 * fs::walk_memory().entries + 200'000;
    for (size_t number = 0; number < flood; ++number)
        ASSERT_EQ(error_of(fs::stat(base::format("/tmp/many/n{}", number), stranger)), NotFound) << number;
    EXPECT_EQ(fs::walk_memory(7).entries_of_owner, sevens);
    EXPECT_EQ(fs::walk_memory(0).entries_of_owner, systems);
    EXPECT_GT(fs::walk_memory(4242).entries_of_owner, 10 * (sevens + systems));

    EXPECT_TRUE(fs::stat(dotted, seven));
    EXPECT_GE(fs::walk_memory(7).entries_of_owner, sevens);
}

// One user who walks through more folders than walks can remember pushes out none of those that another user's walks
// go on from, nor the system's.
TEST_F(Walks, OneUsersWalksThroughManyFoldersLeaveTheWalksOfOthers) {
    const fs::UserRights seven{7};
    const fs::UserRights stranger{4242};
    ASSERT_TRUE(fs::mkdir_as("/tmp/rr7", 7, 7, 0755));
    for (int folder = 0; folder < 40; ++folder) {
        ASSERT_TRUE(fs::mkdir_as(base::format("/tmp/rr7/d{}", folder), 7, 7, 0755));
        put(base::format("/tmp/rr7/d{}/f", folder), "");
        ASSERT_TRUE(fs::stat(base::format("/tmp/rr7/d{}/f", folder), seven));
    }
    // Deep folders of long names, so that each walk of the stranger's that is remembered is large: some thirty fill
    // what walks remember.
    std::string deep = "/tmp/wide";
    ASSERT_TRUE(fs::mkdir_as(deep, 0, 0, 0777));
    for (int level = 0; level < 60; ++level) {
        deep += "/" + std::string(200 - 3, 'n') + base::format("{:03}", level);
        ASSERT_EQ(error_of(fs::mkdir_as(deep, 0, 0, 0777)), std::nullopt) << level;
    }
    ASSERT_TRUE(fs::stat("/tmp/rr7/d0/f", seven));
    EXPECT_EQ(error_of(fs::stat(deep + "/nothing", stranger)), NotFound); // "tmp", which both pass, is his now
    const size_t sevens = fs::walk_memory(7).folder_bytes_of_owner;
    const size_t systems = fs::walk_memory(0).folder_bytes_of_owner;
    ASSERT_GT(sevens, 0u);

    constexpr int FOLDERS = 100;
    for (int folder = 0; folder < FOLDERS; ++folder)
        ASSERT_TRUE(fs::mkdir_as(base::format("{}/d{}", deep, folder), 4242, 4242, 0755));
    for (int round = 0; round < 2; ++round) {
        for (int folder = 0; folder < FOLDERS; ++folder)
            ASSERT_EQ(error_of(fs::stat(base::format("{}/d{}/none", deep, folder), stranger)), NotFound);
    }
    // He took the rest: the system's walks beyond its reserve (an eighth), which made his folders, too.
    const size_t budget = fs::walk_memory().folder_budget;
    EXPECT_GT(fs::walk_memory(4242).folder_bytes_of_owner, budget / 2);
    EXPECT_EQ(fs::walk_memory(7).folder_bytes_of_owner, sevens);
    EXPECT_GE(fs::walk_memory(0).folder_bytes_of_owner, std::min(systems, budget / 8));
}

// What walks remember of a name goes with each change of that name, on every file system: each answer is read first,
// so that it is remembered, and read again after the change, by a second walker with rights of its own too.
TEST_F(Walks, EachChangeOfANameIsSeenThroughWhatWalksRemember) {
    const fs::UserRights seven{7};
    const auto size_of = [](const std::string& path) { return fs::stat(path).value_or(fs::Metadata{}).size; };
    for (const std::string_view volume : {"/tmp", "/boot", "/media/sata0p3"}) {
        const bool ext2 = volume == "/tmp";
        const std::string base = fs::join(volume, "doors");
        const auto at = [&](std::string_view name) { return fs::join(base, name); };
        ASSERT_TRUE(fs::mkdir_as(base, 0, 0, 0755));
        const auto both_see = [&](std::string_view name) {
            const bool mine = fs::stat(at(name)).has_value();
            EXPECT_EQ(fs::stat(at(name), seven).has_value(), mine) << at(name);
            return mine;
        };

        // Create and remove, after the answer was remembered.
        EXPECT_FALSE(both_see("new"));
        put(at("new"), "1");
        EXPECT_TRUE(both_see("new"));
        ASSERT_TRUE(fs::remove(at("new")));
        EXPECT_FALSE(both_see("new"));

        // A write shows its size at once, and a rename over another name leaves only the new one.
        put(at("a"), "aaaa");
        put(at("b"), "b");
        EXPECT_TRUE(both_see("a") && both_see("b"));
        EXPECT_EQ(size_of(at("b")), 1u);
        ASSERT_TRUE(vfs::File::open(at("b"), abi::OPEN_WRITE | abi::OPEN_APPEND, 0, 0)->write(base::as_bytes("bb")));
        EXPECT_EQ(size_of(at("b")), 3u) << base;
        ASSERT_TRUE(fs::rename(at("a"), at("b")));
        EXPECT_FALSE(both_see("a"));
        EXPECT_EQ(get(at("b")), "aaaa");
        EXPECT_EQ(size_of(at("b")), 4u);

        // A folder made and taken away under a name whose absence was remembered, and a walk through it.
        EXPECT_EQ(error_of(fs::stat(at("d/x"))), NotFound);
        ASSERT_TRUE(fs::mkdir_as(at("d"), 0, 0, 0755));
        put(at("d/x"), "x");
        EXPECT_TRUE(both_see("d/x"));
        ASSERT_TRUE(fs::remove(at("d/x")) && fs::remove(at("d")));
        EXPECT_EQ(error_of(fs::stat(at("d/x"))), NotFound);
        put(at("d"), "a file now");
        EXPECT_EQ(error_of(fs::stat(at("d/x"))), NotDirectory);
        ASSERT_TRUE(fs::remove(at("d")));

        // A folder that grows past its first cluster or block while walks go on through it finds its new names.
        ASSERT_TRUE(fs::mkdir_as(at("grows"), 0, 0, 0755) && fs::mkdir_as(at("grows/sub"), 0, 0, 0755));
        EXPECT_EQ(error_of(fs::stat(at("grows/sub/x"))), NotFound);
        EXPECT_TRUE(fs::stat(at("grows/sub/..")));
        for (int number = 0; number < 200; ++number) {
            const std::string name = at(base::format("grows/a rather long name, number {}", number));
            EXPECT_FALSE(fs::stat(name)) << name;
            put(name, "");
            ASSERT_TRUE(fs::stat(name)) << name;
        }
        const uint64_t grown = fs::stat(at("grows/sub/..")).value_or(fs::Metadata{}).size;
        EXPECT_EQ(grown, fs::stat(at("grows")).value_or(fs::Metadata{}).size);
        if (ext2)
            EXPECT_GT(grown, 1024u);

        // Names that differ only in case find the same entry where the volume ignores case, and FAT32 finds a long
        // name by its short alias too.
        if (!ext2) {
            EXPECT_FALSE(both_see("CASE.TXT"));
            put(at("case.txt"), "");
            EXPECT_TRUE(both_see("CASE.TXT"));
            ASSERT_TRUE(fs::remove(at("Case.txt")));
            EXPECT_FALSE(both_see("case.txt"));
        }
        if (volume == "/boot") {
            EXPECT_FALSE(both_see("LONGNA~1.TXT"));
            put(at("Long name.txt"), "");
            EXPECT_TRUE(both_see("LONGNA~1.TXT"));
            ASSERT_TRUE(fs::remove(at("Long name.txt")));
            EXPECT_FALSE(both_see("LONGNA~1.TXT"));
            put(at("Long name.txt"), "");
            EXPECT_TRUE(both_see("Long name.txt") && both_see("longna~1.txt"));
            ASSERT_TRUE(fs::remove(at("LONGNA~1.TXT")));
            EXPECT_FALSE(both_see("Long name.txt"));
            EXPECT_FALSE(both_see("LONGNA~1.TXT"));
        }

        // Mode and owner of a folder on the way, and the rename of a folder whose entries were remembered.
        if (ext2) {
            ASSERT_TRUE(fs::mkdir_as(at("own"), 0, 0, 0700));
            put(at("own/f"), "");
            EXPECT_EQ(error_of(fs::stat(at("own/f"), seven)), PermissionDenied);
            ASSERT_TRUE(fs::chown(at("own"), 7, 7));
            EXPECT_TRUE(fs::stat(at("own/f"), seven));
            ASSERT_TRUE(fs::chown(at("own"), 0, 0));
            EXPECT_EQ(error_of(fs::stat(at("own/f"), seven)), PermissionDenied);

            ASSERT_TRUE(fs::chmod(at("own"), 0755) && fs::rename(at("own"), at("moved")));
            EXPECT_EQ(error_of(fs::stat(at("own/f"))), NotFound);
            EXPECT_TRUE(both_see("moved/f"));
            ASSERT_TRUE(fs::mkdir_as(at("own"), 0, 0, 0755));
            EXPECT_FALSE(both_see("own/f"));
        }
    }
}

// A stick that is pulled and another put in its place, under the same name and mount point, shows its own files: what
// walks found on the first is gone with it.
TEST_F(Walks, AStickInThePlaceOfAPulledOneShowsItsOwnEntries) {
    for (const Format* format : {&EXFAT, &FAT32}) {
        const auto other = plain_disk(*format, "usb1");
        storage::add_disk(other);
        put("/media/usb1/only-on-the-second", "");
        storage::remove_disk("usb1");

        storage::add_disk(plain_disk(*format, "usb0"));
        put("/media/usb0/only-on-the-first", "");
        ASSERT_TRUE(fs::stat("/media/usb0/only-on-the-first"));
        EXPECT_EQ(error_of(fs::stat("/media/usb0/only-on-the-second")), NotFound);
        storage::remove_disk("usb0");

        storage::add_disk(
            std::make_shared<MemoryDisk>(other->bytes, support::DiskOptions{.name = "usb0", .removable = true}));
        EXPECT_EQ(error_of(fs::stat("/media/usb0/only-on-the-first")), NotFound) << format->name;
        EXPECT_TRUE(fs::stat("/media/usb0/only-on-the-second")) << format->name;
        storage::remove_disk("usb0");
    }
}

// The rights judge what the walk found, under the lock of its volume. Here the folder that holds a file is swapped for
// another while the walk to the new name is on another volume, which is the one moment that the lock is let go of.
TEST_F(Walks, AFolderSwappedBetweenTheCheckAndTheActIsJudgedAsItIsThen) {
    ASSERT_TRUE(fs::mkdir_as("/tmp/shared", 0, 0, 0777));
    ASSERT_TRUE(fs::mkdir_as("/tmp/shared/own", 7, 7, 0755));
    put("/tmp/shared/own/file", "seven's");
    ASSERT_TRUE(fs::chown("/tmp/shared/own/file", 7, 7));

    class Swapping final : public fs::Rights {
    public:
        bool may_search(const fs::Step& folder) const override {
            if (folder.path == "/media/sata0p3" && !swapped) {
                swapped = true;
                EXPECT_TRUE(fs::rename("/tmp/shared/own", "/tmp/shared/gone"));
                EXPECT_TRUE(fs::mkdir_as("/tmp/shared/own", 0, 0, 0755));
                put("/tmp/shared/own/file", "root's");
            }
            return user.may_search(folder);
        }
        bool may_see(const fs::Walk& walk) const override { return user.may_see(walk); }
        bool may_open(const fs::Walk& walk, uint32_t flags) const override { return user.may_open(walk, flags); }
        bool may_change_entry(const fs::Walk& walk, bool removing) const override {
            return user.may_change_entry(walk, removing);
        }
        bool may_change_mode(const fs::Walk& walk) const override { return user.may_change_mode(walk); }
        uint32_t owner() const override { return user.owner(); }

        fs::UserRights user{7};
        mutable bool swapped = false;
    };
    const Swapping rights;
    EXPECT_EQ(error_of(fs::rename("/tmp/shared/own/file", "/media/sata0p3/../../tmp/shared/taken", rights)),
              PermissionDenied);
    EXPECT_TRUE(rights.swapped);
    EXPECT_EQ(get("/tmp/shared/own/file"), "root's");
    EXPECT_EQ(error_of(fs::stat("/tmp/shared/taken")), NotFound);

    // Without the swap the same call is the user's to make.
    EXPECT_TRUE(fs::rename("/tmp/shared/gone/file", "/media/sata0p3/../../tmp/shared/taken", fs::UserRights{7}));
    EXPECT_EQ(get("/tmp/shared/taken"), "seven's");
}

} // namespace
} // namespace fs_test
