// A volume made and judged by the build machine's own tools, and mounted from memory in between.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/memory_disk.h"

namespace fs {

inline void PrintTo(FsError error, std::ostream* out) {
    *out << name(error);
}

} // namespace fs

namespace fs_test {

// Shell commands, in which $IMAGE is the image file and $OUT an empty folder.
struct Format {
    std::string_view name;
    std::string_view make;
    std::string_view judge;
    std::string_view extract; // Copies every file to $OUT; empty where no tool can.
};

inline void PrintTo(const Format& format, std::ostream* out) {
    *out << format.name;
}

extern const Format EXT2;
extern const Format EXT2_4K;
extern const Format EXT2_64K;
extern const Format EXT2_REVISION_0;
extern const Format EXT3; // with a journal that has nothing to replay
extern const Format FAT32;
extern const Format FAT32_4K;
extern const Format FAT32_LARGE;
extern const Format EXFAT;

class Image {
public:
    explicit Image(const Format& format, std::string name = "ram0");
    ~Image();

    // Runs a command on the disk's present contents and takes over its changes. The volume is unmounted first, and
    // then mounted afresh.
    testing::AssertionResult run(std::string_view command);
    testing::AssertionResult is_sound() { return run(format.judge); }

    // Runs debugfs commands, one to a line.
    void debugfs(std::string_view commands);

    // The volume, mounted at the first use.
    fs::FileSystem& files();
    fs::FileSystem* operator->() { return &files(); }
    // As the system ends a mount before another looks at the disk: the volume is left whole, or as a failing disk
    // leaves it. The next use mounts it afresh.
    void unmount();
    // Without an end, as when the disk is pulled or the power goes; for a disk whose contents have been replaced
    // under the mount.
    void pull() { files_.reset(); }

    fs::NodeHandle put(std::string_view path, std::string_view contents);
    fs::Result<std::string> get(std::string_view path);
    std::vector<std::string> names(std::string_view directory);

    // Writes to a new file until the volume is full.
    void fill_up(std::string_view path);

    // The first place on the disk that holds these bytes.
    size_t find(std::string_view bytes) const;

    const Format& format;
    std::shared_ptr<support::MemoryDisk> disk;
    std::filesystem::path folder;
    std::string output; // Of the last command.

private:
    std::unique_ptr<fs::FileSystem> files_;
};

inline constexpr fs::Ownership OWNER{0, 0, 0755};

// Where each file system keeps the mark of a volume in use, as other systems read and write it, with the flags
// beside it: ext2's superblock state; FAT entry 1 of each FAT32 copy; the volume flags of exFAT's boot sector and of
// its copy, which does not carry the mark.
std::vector<uint32_t> mark_words(const Format& format, base::Bytes volume);
void set_mark_words(const Format& format, base::MutableBytes volume, std::span<const uint32_t> words);
// The words with `flag` flipped in every copy that carries the mark.
std::vector<uint32_t> flipped(const Format& format, std::vector<uint32_t> words, uint32_t flag);
// The flag whose value says "in use", and the value.
struct InUse {
    uint32_t flag;
    bool when_set;
};
InUse in_use_flag(const Format& format);
bool marked_in_use(const Format& format, base::Bytes volume);

// The checker's verdict, with its findings one to a line in `said`. A check that cannot run fails the test.
fs::CheckReport check(Image& image, bool repair, std::string& said);

// Damage that is on the disk now: a look finds it and writes nothing, a repair mends all of it and names it with
// `finding`, and then both the checker and the host's own call the volume sound.
void expect_repaired(Image& image, std::string_view finding);

// The error of a result, or nothing when it succeeded.
template <class T, class Error>
std::optional<Error> error_of(const std::expected<T, Error>& result) {
    return result ? std::nullopt : std::optional{result.error()};
}

} // namespace fs_test
