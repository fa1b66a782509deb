// One mounted ext2 volume. Every changing operation is on the disk when it returns, and has no effect when it fails.
// The driver has no lock of its own: its owner serialises all calls.
//
// ext2.cpp holds inodes and the allocator, data.cpp file contents, directory.cpp names, and check.h with check*.cpp
// the checker, one file to a pass.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/function_ref.h"
#include "fs/block_cache.h"
#include "fs/check_report.h"
#include "fs/ext2/layout.h"
#include "fs/in_use_mark.h"
#include "fs/metadata.h"
#include "fs/name_index.h"

namespace fs::ext2 {

using fs::Device;

// The current time in Unix seconds.
using Clock = uint32_t (*)();

// Whether the calling thread may take the blocks and inodes kept for root.
using ReserveRule = bool (*)();

// The inodes kept for root: the share of all inodes that the reserved blocks are of all blocks, rounded up.
uint32_t reserved_inodes(base::Bytes superblock);

struct DirEntry {
    std::string name;
    InodeNumber inode;
    FileType kind;
};

class Ext2 {
public:
    // Writes nothing. A device that holds something else is `Unsupported`. Where it refuses a volume that is ext2,
    // `why` is given one line that names the structure and the field, as the checker's findings do.
    static Result<Ext2> mount(std::shared_ptr<Device> device, Clock clock, std::string* why = nullptr);

    const Geometry& geometry() const { return geometry_; }
    // Where the superblock was read, when not from the primary: the byte position of its copy.
    std::optional<uint64_t> superblock_copy() const { return superblock_copy_; }
    // Whether the superblock said "in use" when the volume was mounted: a power cut, or a system that did not finish.
    bool found_in_use() const { return mark_.found(); }
    Result<Capacity> capacity();
    Result<void> flush();
    // Marks the volume as left whole, for a mount that has ended its last operation, where the mark is this mount's
    // (see `InUseMark`): the next mount then trusts its free counts. A volume that a cut or another system left in use
    // keeps its mark, unless a repair found it whole.
    Result<void> close();
    // A repair's check found the volume whole, as this mount now goes on with it.
    void found_whole() { mark_.found_whole(); }

    // From now on, the blocks that the superblock keeps for root go only to a caller that `may_take` lets have them,
    // as the formatter intends (5 % of the volume by default), and so does the same share of the inodes, which the
    // format has no field for (`reserved_inodes`): the system's own records still find room, and names, on a volume
    // that a user has filled with data or with empty files. Without a rule every caller may take them.
    void keep_reserve(ReserveRule may_take) { may_take_reserve_ = may_take; }

    Result<Inode> inode(InodeNumber number);

    // For a change of mode or owner; also sets the change time.
    Result<void> change_inode(InodeNumber number, base::FunctionRef<void(Inode&)> change);

    Result<InodeNumber> lookup(std::string_view path);
    Result<InodeNumber> find(InodeNumber directory, std::string_view name);

    // An inode and its record, as one step of a walk finds it.
    struct Found {
        InodeNumber number;
        Inode node;
    };
    // The record of `number`. While nothing changes, that of the folder read last is kept, since a walk reads a
    // folder's record and then searches the folder.
    Result<Inode> record(InodeNumber number);
    // The entry `name` in the folder `directory`, whose path is `directory_path`, and its record. A lookup of that
    // path or of a name in it, as the operation on what the walk found makes, then starts there.
    Result<Found> step(InodeNumber directory, std::string_view directory_path, std::string_view name);

    // Up to `limit` entries in on-disk order, with "." and "..", from a position that 0 or an earlier page gave.
    struct Listing {
        std::vector<DirEntry> entries;
        std::optional<uint64_t> next; // Nothing at the end.
    };
    Result<Listing> read_dir_page(InodeNumber directory, uint64_t from, size_t limit);

    // Every entry, one page at a time, so that memory does not grow with the directory. `visit` may call the driver.
    Result<void> for_each_entry(InodeNumber directory, base::FunctionRef<Result<void>(const DirEntry&)> visit);

    // `mode` holds the type and the permission bits.
    Result<InodeNumber> create(std::string_view path, uint16_t mode, uint32_t uid, uint32_t gid);

    // The inode that lost its last name in an operation, if any. Its number may be given to another file.
    using Released = std::optional<InodeNumber>;
    Result<Released> remove(std::string_view path);
    Result<Released> rename(std::string_view from, std::string_view to);

    Result<uint64_t> read(InodeNumber number, uint64_t offset, base::MutableBytes buffer);

    // Writes less than asked when the volume fills up, and fails with `NoSpace` when nothing fits.
    Result<uint64_t> write(InodeNumber number, uint64_t offset, base::Bytes bytes);
    Result<void> truncate(InodeNumber number, uint64_t size);

    // Examines the volume, handing each finding to `reporter` as one line.
    Result<CheckReport> check(Reporter reporter, bool repair);

    // Whose use the directories' indexes are charged to from now on.
    void work_for(uint32_t owner) { names_.work_for(owner); }

    // Whether large directories are indexed in memory. The checker changes directories behind the driver's back,
    // so it runs without. Either way the indexes made so far are forgotten.
    void index_names(bool on) {
        index_names_ = on;
        names_.clear();
        last_folder_ = {};
    }

private:
    friend class Checker;

    bool journal_holds_transactions();

    enum class Bitmap : uint8_t { Blocks, Inodes };

    // File blocks that follow each other on the disk. `first` is 0 for a hole.
    struct Run {
        BlockNumber first;
        uint32_t count;
    };

    // The way from an inode to one file block: a pointer, then an entry in each indirect block.
    struct Route {
        size_t pointer;
        size_t levels;
        std::array<uint32_t, INDIRECT_LEVELS> entries;
    };

    // Where a directory record lies.
    struct Place {
        BlockNumber block;
        size_t offset;
        InodeNumber inode;
        uint64_t index; // Of the block within the directory.
    };

    // Where a group's inode table begins, as its descriptor says; 0 when not known.
    struct InodeTable {
        uint32_t group = 0;
        BlockNumber first = 0;
    };

    // No bit of `group`'s block bitmap below `member` is clear. It only saves searching.
    struct SearchHint {
        uint32_t group = 0;
        uint32_t member = 0;
    };

    Ext2(std::shared_ptr<Device> device, Geometry geometry, Clock clock);

    // Runs `change` as one operation, together with the superblock's write time.
    template <class Change>
    auto transact(Change&& change) -> decltype(change()) {
        if (geometry_.read_only)
            return std::unexpected(Error::ReadOnly);

        if (const Result<void> opened = open_for_writing(); !opened)
            return std::unexpected(opened.error());
        auto result = change();
        last_folder_ = {}; // it may have moved, gone or changed
        const Result<void> written = result ? commit() : Result<void>{};
        if (!written)
            result = std::unexpected(written.error());
        if (!result)
            roll_back();
        return result;
    }
    Result<void> commit();
    void roll_back();

    // ext2.cpp
    Result<base::MutableBytes> modify_superblock();
    uint64_t descriptor_position(uint32_t number) const;
    Result<Group> group(uint32_t number);
    Result<void> write_group(uint32_t number, const Group& group);
    void forget_inode_table(uint32_t group);
    Result<void> count_directories(InodeNumber number, int difference);
    Result<void> open_for_writing();
    Result<void> recount_summaries();
    Result<uint64_t> inode_location(InodeNumber number);
    Result<void> write_inode(InodeNumber number, const Inode& inode);
    Result<void> write_new_inode(InodeNumber number, const Inode& inode);
    Result<BlockNumber> checked(BlockNumber block) const;
    uint32_t members(Bitmap bitmap, uint32_t group) const;
    uint32_t first_member(Bitmap bitmap, uint32_t group) const;
    Result<uint32_t> alloc_bit(Bitmap bitmap, uint32_t start_group);
    Result<std::optional<uint32_t>> alloc_in_group(Bitmap bitmap, uint32_t number);
    Result<bool> free_bit(Bitmap bitmap, uint32_t number);
    Result<void> free_blocks(std::span<const BlockNumber> blocks);
    Result<void> flip_and_count(Bitmap bitmap, uint32_t group, uint32_t member);

    // data.cpp
    uint64_t max_size(const Inode& inode) const;
    Result<Route> route_to(uint64_t index) const;
    Result<Run> map_run(const Inode& inode, uint64_t index, uint64_t limit);
    Result<BlockNumber> map_block(const Inode& inode, uint64_t index);
    Result<BlockNumber> add_block(InodeNumber number, Inode& inode, uint64_t index);
    Result<base::MutableBytes> alloc_zeroed_block(InodeNumber number, Inode& inode, uint64_t index);
    Result<std::array<BlockNumber, INDIRECT_LEVELS + 1>> alloc_blocks(uint32_t group, size_t count);
    Result<uint64_t> fill_hole(InodeNumber number, Inode& inode, uint64_t index, uint64_t limit);
    Result<uint64_t> write_piece(InodeNumber number, Inode& inode, uint64_t position, base::Bytes bytes);
    Result<Inode> writable_inode(InodeNumber number);
    Result<void> zero_tail(const Inode& inode, uint64_t from, uint64_t to);
    Result<void> free_blocks_from(Inode& inode, uint64_t keep);
    Result<bool> free_tree(Inode& inode, BlockNumber block, size_t levels, uint64_t keep);
    Result<void> free_whole_tree(Inode& inode, BlockNumber block, size_t levels);
    Result<std::vector<BlockNumber>> read_pointers(BlockNumber block);
    Result<void> release_attributes(Inode& inode);
    Result<void> release_inode(InodeNumber number, Inode inode);

    // directory.cpp
    Result<std::optional<Place>> find_record(InodeNumber directory, base::FunctionRef<bool(const Record&)> wanted,
                                             uint64_t from = 0, uint64_t end = UINT64_MAX);
    Result<std::optional<Place>> find_place(InodeNumber directory,
                                            base::FunctionRef<bool(const Record&, const Place&)> wanted, uint64_t from,
                                            uint64_t end);
    Result<std::optional<Place>> find_place(const Inode& node,
                                            base::FunctionRef<bool(const Record&, const Place&)> wanted, uint64_t from,
                                            uint64_t end);
    // `visit` answers whether to stop.
    Result<void> dir_blocks(const Inode& node, uint64_t from, uint64_t end,
                            base::FunctionRef<Result<bool>(uint64_t index, BlockNumber block)> visit);
    Result<DirectoryIndex*> index_of(InodeNumber directory, const Inode& node);
    uint32_t word_bits() const;
    std::optional<uint32_t> key_of(uint64_t index, size_t offset) const;
    Result<std::optional<Place>> record_at(const Inode& node, uint32_t key,
                                           base::FunctionRef<bool(const Record&)> wanted);
    Result<void> note_room(InodeNumber directory, uint64_t block);
    Result<Place> find_name(InodeNumber directory, std::string_view name);
    Result<Place> find_name(InodeNumber directory, const Inode& node, std::string_view name);
    Result<void> touch_directory(InodeNumber directory);
    Result<void> add_entry(InodeNumber directory, std::string_view name, InodeNumber inode, uint16_t mode);
    Result<void> remove_entry(InodeNumber directory, const Place& place);
    Result<void> repoint_entry(const Place& place, InodeNumber inode, uint16_t mode);
    Result<void> add_links(InodeNumber number, int difference);
    Result<uint32_t> emptiest_group();
    Result<void> start_directory(InodeNumber number, Inode& inode, InodeNumber parent);
    Result<Released> drop_name(InodeNumber parent, InodeNumber number);
    Result<void> refuse_move_into_itself(InodeNumber moved, InodeNumber target_parent);
    Result<Released> replace_entry(InodeNumber parent, const Place& target, InodeNumber number, const Inode& source);
    FileType stored_type(uint16_t mode) const;

    Geometry geometry_;
    std::optional<uint64_t> superblock_copy_; // Where the geometry was read, when not from the primary superblock.
    InUseMark mark_;
    BlockCache cache_;
    Clock clock_;
    SearchHint hint_;
    std::array<InodeTable, 64> inode_tables_{}; // by group number, of the groups in use lately

    NameIndexes names_;
    bool index_names_ = true;

    // The folder of the last lookup, by its path, with its inode, while nothing changes. Lookups come in runs within
    // one folder. Its path is empty until a walk's step searches it, since the step that reached it knew only its
    // number.
    struct Folder {
        std::string path;
        InodeNumber inode = 0;
        Inode node = {};
    };
    Folder last_folder_;

    // Set while the checker repairs: what the allocator must leave alone although the bitmaps call it free.
    std::function<bool(Bitmap, uint32_t)> in_use_;

    ReserveRule may_take_reserve_ = nullptr;
    // Whether the free and directory counts agree with the bitmaps: they do on a volume last left whole, and after
    // `recount_summaries`.
    bool counts_trusted_ = false;
};

} // namespace fs::ext2
