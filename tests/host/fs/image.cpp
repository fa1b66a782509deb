#include "tests/host/fs/image.h"

#include <cstdlib>

#include "base/format.h"
#include "base/try.h"
#include "fs/exfat/layout.h"
#include "fs/ext2/layout.h"
#include "fs/fat32/layout.h"
#include "tests/support/files.h"

namespace fs_test {
namespace {

constexpr std::string_view E2FSCK = "e2fsck -fn $IMAGE && ! e2fsck -fn $IMAGE | grep 'Fix?'";
constexpr std::string_view DEBUGFS_DUMP = "debugfs -R \"rdump / $OUT\" $IMAGE";
// Some findings leave the exit status 0, so only the version, the summary and an unknown free count may be said.
constexpr std::string_view FSCK_FAT = "fsck.fat -n $IMAGE && ! fsck.fat -n $IMAGE 2>/dev/null | grep -v -e '^fsck.fat ' "
                                      "-e '^image: ' -e '^Free cluster summary uninitialized' -e '^$'";
// The same for exFAT: only the version and the verdict.
constexpr std::string_view FSCK_EXFAT =
    "fsck.exfat -n $IMAGE && ! fsck.exfat -n $IMAGE | grep -v -e '^exfatprogs version' -e ': clean\\. '";
constexpr std::string_view MCOPY = "mcopy -s -i $IMAGE ::/* $OUT";

} // namespace

const Format EXT2{"ext2", "mke2fs -qF -t ext2 -b 1024 -g 1024 -N 256 -L KOVRA $IMAGE 3M", E2FSCK, DEBUGFS_DUMP};
const Format EXT2_4K{"ext2_4k", "mke2fs -qF -t ext2 -b 4096 -N 64 $IMAGE 3M", E2FSCK, DEBUGFS_DUMP};
const Format EXT2_64K{"ext2_64k", "mke2fs -qF -t ext2 -b 65536 $IMAGE 4M", E2FSCK, DEBUGFS_DUMP};
const Format EXT3{"ext3", "mke2fs -qF -t ext3 -b 1024 -J size=1 $IMAGE 8M", E2FSCK, DEBUGFS_DUMP};
const Format EXT2_REVISION_0{"ext2_revision_0",
                             "mke2fs -qF -E revision=0 -b 2048 $IMAGE 3M || mke2fs -qF -r 0 -b 2048 $IMAGE 3M", E2FSCK,
                             DEBUGFS_DUMP};
const Format FAT32{"fat32", "mkfs.fat -C -F 32 -s 1 -n DATA $IMAGE 3072", FSCK_FAT, ""};
const Format FAT32_4K{"fat32_4k", "mkfs.fat -C -F 32 -S 4096 -s 1 $IMAGE 3072", FSCK_FAT, ""};
// mtools takes a volume of fewer than 65525 clusters for FAT16. Most of this one is marked bad, so that it still fills
// up.
const Format FAT32_LARGE{"fat32_large", "seq 3600 33999 > bad && mkfs.fat -C -F 32 -s 1 -l bad -n DATA $IMAGE 34000",
                         FSCK_FAT, MCOPY};
const Format EXFAT{"exfat", "truncate -s 3M $IMAGE && mkfs.exfat -c 1024 -b 8192 -L Müzik $IMAGE", FSCK_EXFAT, ""};

Image::Image(const Format& format, std::string name)
    : format(format), disk(std::make_shared<support::MemoryDisk>(std::vector<uint8_t>{}, support::DiskOptions{name})) {
    std::string pattern = testing::TempDir() + "kovra-volume-XXXXXX";
    folder = mkdtemp(pattern.data());
    std::filesystem::create_directory(folder / "out");
    EXPECT_TRUE(run(format.make));
}

Image::~Image() {
    std::filesystem::remove_all(folder);
}

testing::AssertionResult Image::run(std::string_view command) {
    unmount();
    const std::string image = folder / "image";
    if (!disk->bytes.empty())
        support::write_file(image, disk->bytes);

    const std::string script = base::format("cd {} && export PATH=$PATH:/usr/sbin LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1 "
                                            "IMAGE=image OUT=out && ({}) >log 2>&1 </dev/null",
                                            folder.string(), command);
    const int status = std::system(script.c_str());
    output = base::as_text(support::read_file((folder / "log").string()));
    disk->bytes = support::read_file(image);
    return status == 0 ? testing::AssertionSuccess() : testing::AssertionFailure() << command << "\n" << output;
}

void Image::unmount() {
    if (files_)
        (void)files_->close();
    files_.reset();
}

void Image::debugfs(std::string_view commands) {
    support::write_file((folder / "commands").string(), base::as_bytes(commands));
    EXPECT_TRUE(run("debugfs -w -f commands $IMAGE"));
}

fs::FileSystem& Image::files() {
    if (!files_)
        files_ = support::open_file_system(disk).value();
    return *files_;
}

fs::NodeHandle Image::put(std::string_view path, std::string_view contents) {
    const fs::NodeHandle file = files().create(path, fs::Kind::File, OWNER).value();
    EXPECT_EQ(files().write(*file, 0, base::as_bytes(contents)), contents.size());
    return file;
}

fs::Result<std::string> Image::get(std::string_view path) {
    const fs::NodeHandle file = TRY(files().open(path));
    std::vector<uint8_t> bytes(TRY(files().size(*file)));
    bytes.resize(TRY(files().read(*file, 0, bytes)));
    return std::string{base::as_text(bytes)};
}

std::vector<std::string> Image::names(std::string_view directory) {
    std::vector<std::string> found;
    for (const fs::Metadata& entry : files().list(*files().open(directory).value()).value())
        found.push_back(entry.name);
    return found;
}

void Image::fill_up(std::string_view path) {
    const fs::NodeHandle file = put(path, "");
    uint64_t size = 0;
    for (size_t chunk = 1 << 20; chunk >= storage::SECTOR_SIZE; chunk /= 2) {
        while (const auto written = files().write(*file, size, std::vector<uint8_t>(chunk, 0xAA)))
            size += *written;
    }
}

size_t Image::find(std::string_view bytes) const {
    const size_t position = base::as_text(disk->bytes).find(bytes);
    base::ensure(position != std::string_view::npos, "the bytes are not on the disk");
    return position;
}

namespace {

bool is_ext2(const Format& format) {
    return format.name.starts_with("ext");
}

bool is_exfat(const Format& format) {
    return format.name == "exfat";
}

// Of entry 1 in each FAT copy.
std::vector<size_t> fat32_mark_positions(base::Bytes volume) {
    namespace boot = fs::fat32::boot_sector;
    std::vector<size_t> positions;
    for (uint32_t copy = 0; copy < boot::FAT_COUNT.get(volume); ++copy) {
        const uint64_t sector = boot::RESERVED_SECTORS.get(volume) + copy * boot::SECTORS_PER_FAT.get(volume);
        positions.push_back(sector * boot::BYTES_PER_SECTOR.get(volume) + sizeof(uint32_t));
    }
    return positions;
}

constexpr size_t EXFAT_COPY = fs::exfat::boot_sector::REGION_SECTORS * storage::SECTOR_SIZE;

} // namespace

std::vector<uint32_t> mark_words(const Format& format, base::Bytes volume) {
    if (is_ext2(format))
        return {fs::ext2::superblock::STATE.get(volume.subspan(fs::ext2::superblock::POSITION))};
    if (is_exfat(format)) {
        const auto flags = fs::exfat::boot_sector::VOLUME_FLAGS;
        return {flags.get(volume), flags.get(volume.subspan(EXFAT_COPY))};
    }
    std::vector<uint32_t> words;
    for (const size_t position : fat32_mark_positions(volume))
        words.push_back(base::load_le<uint32_t>(volume, position));
    return words;
}

void set_mark_words(const Format& format, base::MutableBytes volume, std::span<const uint32_t> words) {
    if (is_ext2(format))
        return fs::ext2::superblock::STATE.set(volume.subspan(fs::ext2::superblock::POSITION),
                                               static_cast<uint16_t>(words[0]));
    if (is_exfat(format)) {
        fs::exfat::boot_sector::VOLUME_FLAGS.set(volume, static_cast<uint16_t>(words[0]));
        return fs::exfat::boot_sector::VOLUME_FLAGS.set(volume.subspan(EXFAT_COPY), static_cast<uint16_t>(words[1]));
    }
    const std::vector<size_t> positions = fat32_mark_positions(volume);
    for (size_t copy = 0; copy < positions.size(); ++copy)
        base::store_le<uint32_t>(volume, positions[copy], words[copy]);
}

std::vector<uint32_t> flipped(const Format& format, std::vector<uint32_t> words, uint32_t flag) {
    for (size_t copy = 0; copy < (is_exfat(format) ? 1 : words.size()); ++copy)
        words[copy] ^= flag;
    return words;
}

InUse in_use_flag(const Format& format) {
    if (is_ext2(format))
        return {fs::ext2::superblock::STATE_CLEAN, false};
    if (is_exfat(format))
        return {fs::exfat::boot_sector::VOLUME_DIRTY, true};
    return {fs::fat32::CLEAN_FLAG, false};
}

bool marked_in_use(const Format& format, base::Bytes volume) {
    const InUse in_use = in_use_flag(format);
    return bool(mark_words(format, volume).front() & in_use.flag) == in_use.when_set;
}

fs::CheckReport check(Image& image, bool repair, std::string& said) {
    said.clear();
    const auto report = image->check([&](std::string_view line) { said.append(line).append("\n"); }, repair);
    EXPECT_TRUE(report) << (report ? "" : report.error());
    return report.value_or(fs::CheckReport{.problems = 1});
}

void expect_repaired(Image& image, std::string_view finding) {
    std::string said;
    const std::vector<uint8_t> damaged = image.disk->bytes;
    EXPECT_FALSE(check(image, false, said).clean()) << said;
    EXPECT_TRUE(image.disk->bytes == damaged);

    const fs::CheckReport repaired = check(image, true, said);
    EXPECT_FALSE(repaired.clean());
    EXPECT_EQ(repaired.unrepaired, 0) << said;
    EXPECT_TRUE(said.contains(finding)) << said;
    EXPECT_TRUE(check(image, false, said).clean()) << said;
    EXPECT_TRUE(image.is_sound());
}

} // namespace fs_test
