// What FAT32 and exFAT have in common: files are chains of clusters, and directories are files of 32-byte slots.
// This class holds the operations, and each format supplies its slots and its way of keeping track of clusters.
//
// Every changing operation is on the disk when it returns, and has no effect when it fails. The driver has no lock of
// its own: its owner serialises all calls.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/function_ref.h"
#include "fs/block_cache.h"
#include "fs/check_report.h"
#include "fs/fat/cluster_chain.h"
#include "fs/fat/timestamp.h"
#include "fs/in_use_mark.h"
#include "fs/metadata.h"
#include "fs/name_index.h"

namespace fs::fat {

class Check;
class WalkPath;

// A mount's refusal, with the line that says why, for whoever asked.
inline std::unexpected<FsError> refused(FsError error, std::string* why, std::string reason) {
    if (why)
        *why = std::move(reason);
    return std::unexpected(error);
}

inline constexpr size_t SLOT_SIZE = 32;
using Slot = std::array<uint8_t, SLOT_SIZE>;

// As the first byte of a slot, it ends the directory.
inline constexpr uint8_t END_OF_DIRECTORY = 0x00;

namespace attribute {
inline constexpr uint8_t READ_ONLY = 0x01;
inline constexpr uint8_t HIDDEN = 0x02;
inline constexpr uint8_t SYSTEM = 0x04;
inline constexpr uint8_t VOLUME_LABEL = 0x08;
inline constexpr uint8_t DIRECTORY = 0x10;
inline constexpr uint8_t ARCHIVE = 0x20;
} // namespace attribute

// Where the bytes of a file or directory are.
struct Allocation {
    Cluster first_cluster = 0;
    uint64_t size = 0;
    uint64_t valid_size = 0;   // Bytes from here on read as zeros. On FAT32 it equals the size.
    bool no_fat_chain = false; // exFAT: the clusters follow each other, and the FAT says nothing about them.
};

// A directory entry as it was when it was read. Operations that take one keep it up to date.
struct Entry {
    std::string name;
    std::vector<uint64_t> slots; // Byte positions on the volume, in directory order. The root has none.
    uint16_t attributes = 0;
    Allocation data;
    std::optional<ClusterChain> chain; // Followed at the first use.
    uint64_t index = 0;                // Of its first slot within its directory, when a listing found it.

    bool is_root() const { return slots.empty(); }
    bool is_directory() const { return attributes & attribute::DIRECTORY; }

    // Tells the entry from all others that exist at the same time.
    uint64_t id() const { return is_root() ? 0 : slots.back(); }
};

class Driver {
public:
    virtual ~Driver() = default;

    const std::string& label() const { return label_; }
    // Both formats store a name as at most 255 UTF-16 units, whatever its length in UTF-8.
    static constexpr size_t MAX_NAME_UNITS = 255;
    static bool can_hold_name(std::string_view name);
    // As `FileSystem::copy_in_use`.
    virtual std::string copy_in_use() const { return {}; }
    // Whether the volume said "in use" when it was mounted (see `in_use_mark`). Never for one that is read by a
    // copy, which no mount marks.
    bool found_in_use() const { return mark_.found(); }
    Capacity capacity();
    Result<void> flush() { return cache_.commit(); }
    // At the end of the mount's last operation: what is left goes to the disk, and then the mark of a volume in use
    // where it is the mount's own (see `InUseMark`). A volume that some other system or a cut left marked keeps its
    // mark, unless a repair found it whole.
    Result<void> close();
    // For a repair's mount of the same volume, which goes on from `other`: a mark that `other` set is no cut's.
    void continue_from(const Driver& other) { mark_.continue_from(other.mark_); }
    // A repair's check found the volume whole, as the mount now goes on with it.
    void found_whole() { mark_.found_whole(); }
    // Whose use the directories' indexes are charged to from now on.
    void work_for(uint32_t owner) { names_.work_for(owner); }

    Entry root() const;
    // With `parent`, also the directory that holds the entry.
    Result<Entry> lookup(std::string_view path, Entry* parent = nullptr);
    // One name in a directory that a lookup found.
    Result<Entry> find_in(Entry& directory, std::string_view name) { return find(directory, name); }

    // Up to `limit` entries, "." and ".." included, from a slot that 0 or an earlier page gave.
    struct Listing {
        std::vector<Entry> entries;
        std::optional<uint64_t> next; // Nothing at the end.
    };
    Result<Listing> read_dir_page(Entry& directory, uint64_t from, size_t limit);
    virtual Metadata describe(const Entry& entry) const = 0;

    // With `folder`, also the id of the directory that gains the name, once it is found.
    Result<Entry> create(std::string_view path, bool directory, uint64_t* folder = nullptr);

    // Returns the entry that is gone. With `folder`, also the id of the directory that held it, once it is found.
    Result<Entry> remove(std::string_view path, uint64_t* folder = nullptr);

    struct Renamed {
        uint64_t old_id;
        Entry entry;
        std::optional<uint64_t> replaced_id;
        std::string old_name;      // as the source entry had it
        std::string replaced_name; // as the replaced entry had it
    };
    // The ids of the directories that lose and gain the name, once each is found.
    struct RenameFolders {
        std::optional<uint64_t> from;
        std::optional<uint64_t> to;
    };

    // Files only. The new entry takes over the clusters, but neither attributes nor times.
    Result<Renamed> rename(std::string_view from, std::string_view to, RenameFolders* folders = nullptr);

    // How often a directory has been given another cluster: what its entry says of where its slots lie changed.
    uint64_t directories_grown() const { return directories_grown_; }

    // Which counter a change of `name` raises in its directory (see `FileSystem::change_key`).
    virtual uint32_t change_key(std::string_view name) const { return name_key(name); }
    // The counter that a change of the entry whose last slot lies at `position` raises beside that of its name: the
    // one of another name that finds it (FAT32's 8.3 alias of a long name). The slot may be marked deleted.
    virtual Result<std::optional<uint32_t>> other_change_key(uint64_t /*position*/) { return std::nullopt; }

    Result<uint64_t> read(Entry& file, uint64_t offset, base::MutableBytes buffer);

    // Writes everything or nothing.
    Result<uint64_t> write(Entry& file, uint64_t offset, base::Bytes bytes);

    // Empties the file; there is no other length.
    Result<void> truncate(Entry& file);

    // Examines the whole volume and, when asked, repairs it; then looks again and counts what is left as unrepaired.
    // The owner drops what it remembers of the volume's directories around the call.
    CheckResult check(Reporter reporter, bool repair);

protected:
    // Checked against the device by whoever reads it from the boot sector.
    struct Geometry {
        uint64_t fat_position;  // In bytes.
        uint64_t heap_position; // Of the first cluster, in bytes.
        uint32_t cluster_bytes;
        uint32_t cluster_count;
        Cluster root_cluster;
        uint64_t max_file_size;
        uint64_t max_directory_bytes = UINT64_MAX;

        Cluster end() const { return FIRST_CLUSTER + cluster_count; }
        bool contains(Cluster cluster) const { return cluster >= FIRST_CLUSTER && cluster < end(); }
        uint64_t bytes_of(uint64_t clusters) const { return clusters * cluster_bytes; }
        uint64_t cluster_position(Cluster cluster) const { return heap_position + bytes_of(cluster - FIRST_CLUSTER); }
        uint64_t fat_entry_position(Cluster cluster) const {
            return fat_position + uint64_t{cluster} * sizeof(Cluster);
        }
    };

    // Visitors answer true to stop, and must not call the driver.
    template <class T>
    using Visitor = base::FunctionRef<bool(T)>;

    // What each format supplies: its mark of a volume in use, where other systems read and write it too. A mount
    // puts it on the disk before its first change and takes it away at its clean end, so a volume found marked may
    // hold a part of an operation that a cut or another system left, which only a check mends.
    virtual Result<bool> in_use_mark() = 0;
    // Changes it in the cache, as part of the running operation.
    virtual Result<void> set_in_use_mark(bool in_use) = 0;
    // At the end of mounting, once the format has read its structures.
    void look_for_in_use_mark();

    Driver(std::shared_ptr<Device> device, const Geometry& geometry, BlockCache::Mirror fat_copies, Clock clock);

    // What each format supplies: clusters.

    virtual Result<ClusterChain> load_chain(const Entry& entry) = 0;
    // The cluster after this one in the FAT, or nothing at the end of a chain.
    virtual Result<std::optional<Cluster>> next_cluster(Cluster cluster) = 0;
    virtual Result<void> scan_free(Cluster from, Cluster to, Visitor<Cluster> visit) = 0;
    // Marks free clusters as used and records them as following `chain`, which the caller then extends.
    virtual Result<void> attach(Allocation& data, const ClusterChain& chain, const ClusterChain& added) = 0;
    virtual Result<void> free_chain(const Allocation& data, const ClusterChain& chain) = 0;

    // What each format supplies: directories.

    // The entries from slot `from` on, which is 0 or the first slot after an entry.
    virtual Result<void> scan(Entry& directory, uint64_t from, Visitor<Entry&> visit) = 0;
    virtual bool same_name(std::string_view first, std::string_view second) const = 0;
    // Equal for names that are the same.
    virtual uint32_t name_key(std::string_view name) const = 0;
    // An entry that `name` stands for beside its own name (FAT32's 8.3 alias of a long name); asked after no entry
    // was found by its name.
    virtual Result<std::optional<Entry>> find_alias(Entry&, std::string_view) { return std::nullopt; }
    virtual bool may_remove(const Entry&) const { return true; }
    virtual bool is_deleted(uint8_t first_byte) const = 0;
    virtual uint8_t as_deleted(uint8_t first_byte) const = 0;
    virtual Result<uint64_t> directory_bytes(Entry& directory);
    // Records a directory's new length.
    virtual Result<void> directory_grew(Entry&) { return {}; }
    // Gives `entry`, whose name is not taken, its slots in `parent`; also its first cluster if it is a directory.
    virtual Result<void> insert(Entry& parent, Entry& entry, const Entry* replaced) = 0;
    // Rewrites the slots after the entry's contents have changed.
    virtual Result<void> update_entry(const Entry& entry) = 0;

    // What each format supplies: checking. check.cpp walks the tree from the root, follows every entry's chain, keeps
    // a map of the clusters that entries claim, mends sizes, cross-links and lost clusters, and looks again after a
    // repair; these hooks add what only one format has. They report through `check` and repair through
    // `Check::mend`, so that every repair is one operation of the cache.

    // What the allocation table says follows a cluster of a chain.
    struct Link {
        enum class Kind : uint8_t {
            Next,    // `value` is the next cluster, inside the volume.
            End,     // The chain ends here.
            Free,    // The entry says "free", which no cluster of a chain may be.
            Bad,     // Marked as a bad cluster.
            Invalid, // A value that means nothing, such as a cluster outside the volume.
        };
        Kind kind;
        uint32_t value = 0; // As stored.
    };
    virtual Result<Link> link_after(Cluster cluster);
    // The clusters that the volume marks as used, those marked bad excepted. By default, all that are not free.
    virtual Result<void> scan_used(Cluster from, Cluster to, Visitor<Cluster> visit);
    // Whether a directory's recorded size must equal its chain's; otherwise the chain alone gives its length.
    virtual bool sizes_directories() const { return false; }
    // Whether the allocation table alone says what is used, so that a cluster whose own link says "free" is no
    // file's: a file's chain then ends before it, as where an entry was written before the table it points into.
    virtual bool table_says_what_is_used() const { return false; }
    // Before the walk: the structures outside the tree. The format's own clusters go to `Check::claim` here; a format
    // that does not say which they are has no checker, since the walk would free them.
    virtual Result<void> check_volume(Check&) { return std::unexpected(FsError::NotSupported); }
    // The slots of one directory, before the walk follows its entries' chains. `directory`'s chain is sound; the
    // root is its own parent. Findings name the directory and its entries by their paths from `path` on.
    virtual Result<void> check_directory(Check&, Entry& /*directory*/, const Entry& /*parent*/,
                                         const WalkPath& /*path*/) {
        return {};
    }
    // Whether the entry's slots show damage that leaves what they say of its clusters in doubt, such as a checksum
    // that fails. Such an entry claims its clusters after every other, so that where it names another's, the other
    // keeps them.
    virtual bool doubtful(const Entry& /*entry*/) const { return false; }
    // Whether the walk should pass over `entry` of `directory` (whose parent starts at `parent`) as the format's
    // own "." or "..", whatever its name shows.
    virtual bool is_dot_entry(const Entry& /*directory*/, Cluster /*parent*/, const Entry& /*entry*/) const {
        return false;
    }
    // After the walk and the cluster count: what follows from them, such as a stored free count.
    // `CheckReport::free_blocks` then holds the number of clusters that nothing claims.
    virtual Result<void> finish_check(Check&) { return {}; }

    // What the formats build on.

    Result<const ClusterChain*> chain_of(Entry& entry);
    Result<ClusterChain> follow_fat(Cluster first);
    // Calls `link(cluster, next)` for every cluster of the chain, with `end_mark` as the last one's successor.
    static Result<void> for_each_link(const ClusterChain& chain, uint32_t end_mark,
                                      base::FunctionRef<Result<void>(Cluster, uint32_t)> link);
    Result<uint64_t> position_in(const ClusterChain& chain, uint64_t offset) const;
    Result<void> read_chain_bytes(const ClusterChain& chain, uint64_t offset, base::MutableBytes buffer);

    Result<uint64_t> slot_location(Entry& directory, uint64_t index);
    Result<Slot> read_slot(uint64_t position);
    Result<void> write_slots(std::span<const uint64_t> positions, std::span<const Slot> slots);
    // The same in a new directory's own cluster, which is not where a pending end mark lies.
    Result<void> fill_slots(std::span<const uint64_t> positions, std::span<const Slot> slots);

    // Adds one zeroed cluster, and returns the new length in bytes.
    Result<uint64_t> extend_directory(Entry& directory);

    // Free slots in a row: where they lie, and the number of the first.
    struct SlotRun {
        std::vector<uint64_t> positions;
        uint64_t first = 0;
        uint64_t first_free = 0; // The first free slot met on the way, in this run or before it.
    };

    // Takes the first `count` free slots in a row, deleting `replaced` on the way. The directory grows as needed, by
    // at most `max_growth` clusters.
    Result<SlotRun> reserve_slots(Entry& directory, size_t count, const Entry* replaced, size_t max_growth);

    // The index of a large directory, made now if need be; nothing for a small one or one with too many names.
    Result<DirectoryIndex*> index_of(Entry& directory);
    // The entry whose first slot is `place`, if one starts there.
    Result<std::optional<Entry>> entry_at(Entry& directory, uint64_t place);

    Timestamp now() const { return fat_time(clock_()); }

    // One operation: on the disk when it returns, or without effect.
    template <class Change>
    auto transact(Change&& change) -> decltype(change()) {
        auto result = cache_.transact(change);
        if (!result)
            names_.clear();
        return result;
    }
    // The same for an operation that the mount is asked for, which marks the volume in use first.
    template <class Change>
    auto operate(Change&& change) -> decltype(change()) {
        if (const Result<void> opened = open_for_writing(); !opened)
            return std::unexpected(opened.error());
        return transact(change);
    }

    // Marks a directory entry's slots deleted. `parent` holds the entry.
    Result<void> erase(Entry& parent, const Entry& entry);

    const Geometry geometry_;
    BlockCache cache_;
    std::string label_;

private:
    using Transfer = base::FunctionRef<Result<void>(uint64_t position, uint64_t done, uint64_t length)>;

    // driver_data.cpp
    Result<void> for_each_extent(const ClusterChain& chain, uint64_t offset, uint64_t length, Transfer transfer);
    Result<void> zero_chain_bytes(const ClusterChain& chain, uint64_t from, uint64_t to);
    Result<ClusterChain> find_free(uint64_t count, std::optional<Cluster> preferred);
    Result<void> grow(Entry& entry, uint64_t cluster_count);
    Result<void> free_all(Entry& entry);
    Result<void> change_file(Entry& file, base::FunctionRef<Result<void>()> change);
    Result<void> open_for_writing();

    // driver_names.cpp
    Result<Entry> find(Entry& directory, std::string_view name);
    Result<SlotRun> find_free_slots(Entry& directory, size_t count, const Entry* replaced, uint64_t from);
    void note_added(Entry& parent, const Entry& entry);

    // Where the end of a directory is to be marked again when the next slots are written.
    std::optional<uint64_t> end_mark_;
    bool is_valid_name(std::string_view name) const;

    // check.cpp
    friend class Checker;
    Result<void> check_in_use_mark(Check& check);

    Clock clock_;
    Cluster next_free_ = FIRST_CLUSTER; // Where the next search for free clusters starts.
    uint64_t directories_grown_ = 0;
    InUseMark mark_;

protected:
    NameIndexes names_;
};

} // namespace fs::fat
