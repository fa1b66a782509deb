// An open file, directory or device. It has no lock of its own: its holders serialise on a mutex around it.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "abi/syscall.h"
#include "fs/devices.h"
#include "fs/volume.h"
#include "fs/walk.h"

namespace fs::vfs {

// The flags of `File::open`, which programs pass unchanged. Other bits have no effect.
inline constexpr uint32_t READ = abi::OPEN_READ;
inline constexpr uint32_t WRITE = abi::OPEN_WRITE;
inline constexpr uint32_t CREATE = abi::OPEN_CREATE;
inline constexpr uint32_t TRUNCATE = abi::OPEN_TRUNCATE; // Only together with `WRITE`.
inline constexpr uint32_t APPEND = abi::OPEN_APPEND;

// For writing a whole file.
inline constexpr uint32_t REPLACE = WRITE | CREATE | TRUNCATE;

// With `CREATE`: `Exists` instead of opening a file that is already there.
inline constexpr uint32_t CREATE_ONLY = 1u << 31;

class File {
public:
    // `path` is absolute. `uid` and `gid` own the file if this call creates it. `rights` judge the entry that the
    // walk found, or the making of the one it did not, under the lock of its volume.
    static Result<File> open(std::string_view path, uint32_t flags, uint32_t uid = 0, uint32_t gid = 0,
                             const Rights& rights = FULL_RIGHTS);

    // These return the count and advance the position by it. On a nearly full volume a write may take only a part.
    Result<uint64_t> read(base::MutableBytes buffer);
    Result<uint64_t> write(base::Bytes bytes);

    // Writes until everything is taken; a write that takes nothing is `NoSpace`.
    Result<void> write_all(base::Bytes bytes);

    // 0 when it cannot be told.
    uint64_t size() const { return checked_size().value_or(0); }
    Result<uint64_t> checked_size() const;

    // Nothing past the end. The first call reads a page of the listing and keeps it, so a directory that fits in
    // one page does not change under its reader; a longer one is read on page by page, and going back to an earlier
    // page reads it again from the start.
    Result<std::optional<Metadata>> dir_entry(uint64_t index);

    uint32_t flags() const { return flags_; }
    uint64_t position() const { return position_; }
    void seek(uint64_t position) { position_ = position; }

private:
    struct VolumeNode {
        Volume volume;
        NodeHandle node;
    };

    struct SyntheticDirectory {
        std::string path;
    };

    using Object = std::variant<VolumeNode, DeviceNode, SyntheticDirectory>;

    File(Object object, uint32_t flags) : object_(std::move(object)), flags_(flags) {}

    // The page of a listing that was read last: the entries from number `first` on.
    struct Window {
        uint64_t first = 0;
        ListingPage page;
    };

    static Result<Object> find_object(std::string_view path, uint32_t flags, Ownership ownership,
                                      const Rights& rights);
    Result<ListingPage> list_page(uint64_t from) const;

    Object object_;
    std::optional<Window> listing_;
    uint64_t position_ = 0;
    uint32_t flags_;
};

} // namespace fs::vfs
