// The one face that ext2, FAT32 and exFAT show to the VFS. Paths are paths inside the volume.
// Nothing here locks: `fs::Volume` puts each file system behind a mutex.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/function_ref.h"
#include "fs/check_report.h"
#include "fs/device.h"
#include "fs/error.h"
#include "fs/ext2/error.h"
#include "fs/fat/timestamp.h"
#include "fs/metadata.h"
#include "fs/stamps.h"

namespace fs {

// A file or directory that is open. Everyone who has it open shares the one node, so nobody's view goes stale.
struct Node {
    bool directory = false;

    // Its storage may belong to other files now, so every operation fails with `NotFound`.
    bool removed = false;
};

using NodeHandle = std::shared_ptr<Node>;

// A stretch of a listing, and the position of the next one: nothing at the end. A position means something only to
// the file system that gave it, and 0 is the start.
struct ListingPage {
    std::vector<Metadata> entries;
    std::optional<uint64_t> next;
};

// Owner and permission bits of a new entry, for the file systems that store them.
struct Ownership {
    uint32_t uid;
    uint32_t gid;
    uint16_t mode;
};

// Where a walk stands on a volume, so that its next step starts there and not at the root. Only the file system that
// gave it knows what it means; an empty one means only the path.
struct Place {
    uint64_t number = 0;
    std::shared_ptr<const void> detail;
    bool known = false;
};

struct Found {
    Metadata entry;
    Place place;
};

struct Clocks {
    uint32_t (*unix_seconds)();
    fat::Clock local_time;
};

// The disk that a file system was opened from, and the clocks it was given, so that it can be opened again.
struct Origin {
    std::shared_ptr<Device> disk;
    Clocks clocks;
};

class FileSystem {
public:
    explicit FileSystem(Origin origin);
    virtual ~FileSystem() = default;

    // Tells this volume from every other opened since the start.
    uint64_t serial() const { return serial_; }

    // "ext2", "fat32" or "exfat".
    virtual std::string_view kind() const = 0;
    virtual std::string label() const = 0;
    // The copy that the volume is read by where its primary structure is unsound, as the log names it; empty when
    // the primary is read.
    virtual std::string copy_in_use() const { return {}; }
    // Whether the volume was found in use when it was opened for writing: left so by a power cut or by a system that
    // did not finish, and so perhaps holding a part of an operation that only a check mends.
    virtual bool found_in_use() const { return false; }
    virtual Result<Capacity> capacity() = 0;

    // Tries again to write what an I/O error kept from the disk.
    virtual Result<void> flush() = 0;
    // As `flush`, at the end of the last operation before the volume is let go of or the power goes.
    virtual Result<void> close() { return flush(); }

    // What a walk reads of the volume stays true while the stamps of what it read hold (fs/stamps.h), and while
    // this count stays: it rises where anything may have changed, after a repair or an operation that failed part
    // way. It may be read without the volume's lock.
    uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

    // Which counter a change of the name `name` raises in its folder: the same for every name that a lookup of
    // `name` could find.
    virtual uint32_t change_key(std::string_view name) const;
    // The number of the root folder, as `Place::number` gives those of the others.
    virtual uint64_t root_number() const = 0;
    // Whether a folder's `Place` says where its contents lie, so that it is stale when its entry changes.
    virtual bool places_hold_contents() const { return false; }

    // Whether a name of one path component can be stored here whole.
    virtual bool name_fits(std::string_view name) const = 0;

    virtual Result<Metadata> stat(std::string_view path) = 0;
    // The entry `name` in the folder at `folder_path`, whose place is `folder`: one step of a walk.
    virtual Result<Found> look_up(const Place& folder, std::string_view folder_path, std::string_view name);
    virtual Result<NodeHandle> open(std::string_view path) = 0;
    virtual Result<NodeHandle> create(std::string_view path, Kind kind, Ownership ownership) = 0;
    virtual Result<void> remove(std::string_view path) = 0;
    virtual Result<void> rename(std::string_view from, std::string_view to) = 0;

    // These take nodes that this file system handed out.
    virtual Result<uint64_t> size(Node& node) = 0;
    virtual Result<uint64_t> read(Node& node, uint64_t offset, base::MutableBytes buffer) = 0;
    virtual Result<uint64_t> write(Node& node, uint64_t offset, base::Bytes bytes) = 0;
    virtual Result<void> truncate(Node& node) = 0;

    // Up to `limit` entries, without "." and "..", and without names that would lead elsewhere when appended to a
    // path; so a page may come short, or empty, before the end. Entries added or removed between two pages may or may
    // not show.
    virtual Result<ListingPage> list_page(Node& node, uint64_t from, size_t limit) = 0;

    // The whole listing.
    Result<std::vector<Metadata>> list(Node& node);

    // Whose walk the next operations are for, so that what they keep in memory is charged to him
    // (fs/cache_shares.h): the uid, or 0 for the system's. Said by each holder of the volume's lock.
    virtual void work_for(uint32_t /*owner*/) {}

    // What only ext2 can do.
    virtual void keep_reserve(bool (*)()) {}
    virtual Result<void> change_ownership(std::string_view, base::FunctionRef<void(Ownership&)>) {
        return std::unexpected(FsError::NotSupported);
    }
    // Finds damage, and with `repair` mends it. A repair runs on a mount of its own, whose writes are held in
    // memory; they reach the disk only when it found something and a second look finds nothing left, and this file
    // system then goes on with that mount. A repair that declines, fails or finds nothing leaves the disk and this
    // mount as they were.
    CheckResult check(Reporter reporter, bool repair);

protected:
    // What the operations report as they change the volume, under its lock.
    // The name `name` in the folder `folder` was made, taken away or given to another entry.
    void changed_name(uint64_t folder, std::string_view name) { changed_key(folder, change_key(name)); }
    // The names of `folder` whose `change_key` is `key`.
    void changed_key(uint64_t folder, uint32_t key) { Stamp::raise(Stamp::of_name(serial_, folder, key)); }
    // What the entry of `node` shows: its size, times, mode or owner, or where its contents lie.
    void changed_state(uint64_t node) { Stamp::raise(Stamp::of_state(serial_, node)); }
    void changed_rights(uint64_t node) {
        Stamp::raise(Stamp::of_rights(serial_, node));
        changed_state(node);
    }
    // Anything.
    void changed_all() { changes_.fetch_add(1, std::memory_order_acq_rel); }
    // After an operation that failed: one that failed part way may have changed more than it says.
    template <class Outcome>
    Outcome counted(Outcome outcome) {
        if (!outcome && may_have_done_more(outcome.error()))
            changed_all();
        return outcome;
    }
    static bool may_have_done_more(FsError error) { return error == FsError::Io || error == FsError::Corrupt; }
    static bool may_have_done_more(ext2::Error error) {
        return error == ext2::Error::Io || error == ext2::Error::Corrupt;
    }

    // The driver's own checker, on this mount. With `repair` it writes as it mends.
    virtual CheckResult examine(Reporter, bool /*repair*/) { return std::unexpected(name(FsError::NotSupported)); }

    // Goes on with the driver of `repaired`, the same volume opened again as the same kind, whose repair is now
    // on the disk.
    virtual void adopt(FileSystem& repaired) = 0;
    // Before a repair on this, the same volume opened again: what `original`'s mount has begun goes on here, such as
    // the mark of a volume in use that its changes set, which is no cut's.
    virtual void continue_from(const FileSystem& /*original*/) {}
    // A repair found the volume whole, as this mount goes on with it, and so wrote nothing: a mark of a volume in use
    // that a cut or another system left is spent, and this mount takes it away at its clean end (see `InUseMark`).
    virtual void found_whole() {}

private:
    CheckResult repair(Reporter reporter);

    Origin origin_;
    uint64_t serial_;
    std::atomic<uint64_t> changes_{0};
};

// Tries ext2, then exFAT, then FAT32, going on only when a driver says that the volume is not its own. Where the
// volume is refused, `why` gets the line of the driver that took it for its own, or what each of the others saw.
Result<std::unique_ptr<FileSystem>> open_file_system(const std::shared_ptr<Device>& device, Clocks clocks,
                                                     std::string* why = nullptr);

} // namespace fs
