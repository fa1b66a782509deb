// The ext2 checker, one file to a pass: the superblock and descriptors (check_superblock.cpp), inode records and
// the blocks they claim (check_inodes.cpp, check_resize_inode.cpp), blocks claimed twice (check_shared_blocks.cpp),
// the directory tree (check_tree.cpp), connectivity (check_connectivity.cpp), link counts (check_links.cpp) and
// bitmaps and counts (check_bitmaps.cpp); check.cpp runs them in that order.
#pragma once

#include <map>
#include <set>

#include "base/buffer.h"
#include "base/format.h"
#include "fs/ext2/ext2.h"
#include "fs/findings.h"
#include "fs/marks.h"

namespace fs::ext2 {

inline constexpr std::string_view LOST_AND_FOUND = "lost+found";
inline constexpr InodeNumber BAD_BLOCKS_INODE = 1;
inline constexpr InodeNumber JOURNAL_INODE = journal::INODE;
inline constexpr uint32_t COMPATIBLE_JOURNAL = superblock::COMPATIBLE_JOURNAL;
// Of the superblock: where the journal is, by its volume's identity, its inode and its device.
inline constexpr std::pair<size_t, size_t> JOURNAL_FIELDS{208, 24};
inline constexpr Field<uint32_t> JOURNAL_INODE_FIELD = superblock::JOURNAL_INODE;
// The first of the journal's fields: the identity of the journal, by which one on another device is found.
inline constexpr size_t JOURNAL_UUID_SIZE = 16;

// Of the superblock: the first inode of the list of those to release or cut short, which runs through their
// deletion times.
inline constexpr Field<uint32_t> LAST_ORPHAN{232};

// Of a directory record.
inline constexpr Field<uint8_t> NAME_LENGTH{6};
inline constexpr Field<uint8_t> TYPE{7};
inline constexpr size_t DOT_LENGTH = Record::space_for(2);

// The type byte that a directory record of this inode carries on a volume with file types.
inline uint8_t record_type(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_REGULAR: return 1;
    case MODE_DIRECTORY: return 2;
    case MODE_CHARACTER_DEVICE: return 3;
    case MODE_BLOCK_DEVICE: return 4;
    case MODE_FIFO: return 5;
    case MODE_SOCKET: return 6;
    default: return 7;
    }
}

// The features that the checker does not know what they ask of a volume: a volume with any is declined by their
// names, and left as it is. The driver still reads it, and writes it where the features allow that.
uint32_t unknown_compatible_features(const Geometry& geometry);
uint32_t unknown_read_only_features(const Geometry& geometry);

class Checker : Findings {
public:
    Checker(Ext2& volume, Reporter reporter, bool repair)
        : Findings(reporter, repair), volume_(volume), geometry_(volume.geometry_) {}

    ~Checker() {
        if (descriptors_patched_)
            volume_.cache_.roll_back();
        if (looked_reserved_descriptors_)
            volume_.geometry_.reserved_descriptor_blocks = *looked_reserved_descriptors_;
    }

    Result<CheckReport> run();

private:
    using Bitmap = Ext2::Bitmap;

    // A second claim on a data block, which gets a copy of its own.
    struct Claim {
        InodeNumber owner;
        BlockNumber holder; // The indirect block that holds the pointer, or 0 for the inode itself.
        size_t entry;
        BlockNumber block; // 0 for a bad pointer in an indirect block that the owner gets a copy of
        bool indirect = false;
    };

    // One pass over the blocks of an inode.
    struct TreeWalk {
        InodeNumber owner;
        bool first_claims; // Whether the blocks are being claimed, or only counted again.
        uint32_t bad_pointers = 0;
        uint64_t index_limit = UINT64_MAX; // file blocks from here on are no part of the inode (a directory's 2 GiB)
        uint32_t beyond_limit = 0;
        uint32_t detached = 0; // Pointers to indirect blocks that lie in the volume's own structures.
        uint64_t blocks = 0;   // Data and indirect blocks.
        uint64_t data = 0;
        std::optional<uint64_t> last = std::nullopt;
        std::set<BlockNumber> entered = {};
    };

    // A finding that is mended in place when repairing.
    template <class... Args>
    bool fixable(const Finding<Args...>& finding, const std::type_identity_t<Args>&... args) {
        problem(finding, args...);
        report_.fixes += repair_;
        return repair_;
    }

    bool is_reserved(InodeNumber number) const { return number < geometry_.first_inode && number != ROOT_INODE; }
    bool owns_reserved_blocks(InodeNumber number) const {
        return number == BAD_BLOCKS_INODE || number == RESIZE_INODE || (number == JOURNAL_INODE && has_journal_);
    }
    bool is_inside(BlockNumber block) const {
        return block > geometry_.first_data_block && block < geometry_.blocks_count;
    }
    uint64_t covered(size_t levels) const {
        uint64_t blocks = 1;
        while (levels-- > 0)
            blocks *= geometry_.pointers_per_block();
        return blocks;
    }

    void count_reference(InodeNumber number) {
        references_[number] = base::saturating_add<uint16_t>(references_[number], 1);
    }

    uint32_t now() const { return std::max(volume_.clock_(), geometry_.inodes_count + 1); }

    Result<void> write_inode(InodeNumber number, const Inode& inode);
    Result<void> write_block(BlockNumber block, base::Bytes bytes);
    Result<std::vector<uint8_t>> read_block(BlockNumber block);
    Result<void> prepare();
    Result<void> release_orphans();
    std::set<InodeNumber> cut_short_; // listed to lose the blocks past their sizes, in a look

    // The superblock and the group descriptors

    // A volume read by a copy of its superblock gets the copy as its primary.
    Result<void> check_superblock();
    Result<void> mend_superblock_from_volume();
    Result<void> mend_reserved_descriptors(base::Bytes primary);
    Result<std::optional<uint16_t>> listed_reserved_descriptors(uint16_t stored);
    static constexpr size_t ROOT_ENTRIES_LOOKED_AT = 64;
    // The superblock names a journal only on a volume with one, and then inode 8.
    Result<void> check_journal_fields();
    // No feature bits on revision 0; the bits of a copy's group for sparse copies.
    Result<void> check_features();
    Result<void> check_sparse_copies();

    bool is_sound(uint32_t number, const Group& group) const;
    bool has_copy(uint32_t group) const { return geometry_.holds_copy(group); }
    uint64_t copy_blocks() const { return 1 + geometry_.descriptor_blocks() + geometry_.reserved_descriptor_blocks; }

    // A descriptor that places its bitmaps or inode table outside its group is taken from the first group after group 0
    // that holds a copy.
    Result<void> check_descriptors();
    Result<std::optional<Group>> backup_descriptor(uint32_t number);
    Result<std::optional<Group>> laid_out(uint32_t number, const Group& stored);
    // Whether the inode table that starts at the block holds the root: a directory whose first block reads as one.
    Result<bool> table_holds_root(BlockNumber inode_table);
    Result<void> mark_metadata(Marks& marks);

    // Inode records

    Result<void> scan_inode(InodeNumber number);

    // The blocks of a reserved inode that holds them for the volume: the bad blocks, or the journal.
    Result<void> claim_reserved_blocks(InodeNumber number, Inode& inode);
    Result<bool> is_sound_bad_blocks_list(const Inode& inode);

    // The journal is written by other systems only; this driver mounts no volume with one to replay. Its blocks are
    // in use all the same, and must never be handed to a file.
    Result<void> scan_journal(Inode& inode);
    Result<bool> is_sound_journal(const Inode& inode);
    Result<void> check_journal_superblock(const Inode& inode);

    // The resize inode

    // What the resize inode must hold: its double indirect block lists the reserved descriptor blocks, and each of
    // those lists its own copies in the groups that hold a copy of the superblock.
    struct ResizeLayout {
        Inode inode;
        std::vector<std::pair<BlockNumber, std::vector<BlockNumber>>> reserved; // each with its copies
    };
    ResizeLayout resize_layout(BlockNumber table) const;

    // A block of pointers, `blocks[i]` at entry `entries[i]` and zero elsewhere.
    std::vector<uint8_t> listing(std::span<const BlockNumber> blocks, const std::vector<size_t>& entries) const;
    std::vector<uint8_t> table_of(const ResizeLayout& layout) const;
    std::vector<uint8_t> copies_of(const std::vector<BlockNumber>& backups) const;
    Result<void> scan_resize_inode(const Inode& inode);

    // Builds the resize inode afresh, with a block of its own for the table.
    Result<void> rebuild_resize_inode();

    Result<bool> is_marked_used(InodeNumber number);

    // A device, pipe or socket whose first block starts with "." and ".." has lost its type.
    Result<bool> is_really_directory(InodeNumber number, const Inode& inode);
    Result<bool> starts_like_directory(InodeNumber number, BlockNumber block);

    // A link's target fills its size exactly, in the pointers or in one block.
    Result<bool> is_sound_link(const Inode& inode);

    // The root cannot be rebuilt; the check goes on, and the rest of the volume is mended as far as it can be.
    Result<void> root_is_lost();

    // An empty root in place of one that is beyond repair; what it held goes to /lost+found.
    Result<void> rebuild_root();

    // An inode that no name keeps: its record must say that it was deleted, and nothing more.
    Result<void> check_free_inode(InodeNumber number, Inode& inode);
    Result<void> clear_inode(InodeNumber number, bool deleted = true);
    Result<bool> has_feature(uint32_t compatible);

    // Answers whether `inode` changed.
    Result<bool> check_flags(InodeNumber number, Inode& inode);
    Result<bool> has_sound_index(const Inode& inode);
    Result<void> check_unused_fields(InodeNumber number);

    // Sectors, and a size that leaves no block beyond the end; directories have neither holes nor a partial block.
    uint64_t largest_size(const Inode& inode) const;
    Result<void> check_sizes(InodeNumber number, Inode& inode, const TreeWalk& walk);

    // The high half of the size is a regular file's alone.
    Result<void> clear_size_high(InodeNumber number);

    // Visits the data, indirect and attribute blocks of an inode. Bad pointers are cleared in `inode` only; the
    // caller writes it.
    Result<void> walk_blocks(Inode& inode, TreeWalk& walk);

    // Where a pointer lies: in an indirect block, or at `entry` of the inode's own pointers.
    struct Slot {
        BlockNumber holder;
        size_t entry;
    };

    // Visits the blocks below one pointer. Answers whether that pointer is to be cleared.
    Result<bool> check_tree(BlockNumber block, size_t levels, uint64_t first_index, Slot slot, TreeWalk& walk);
    Result<bool> reads_as_pointers(BlockNumber block);

    // Answers whether the block holds attributes that this inode may keep. Inodes with equal attributes share one.
    Result<bool> claim_attributes(BlockNumber block, TreeWalk& walk);
    Result<void> check_attribute_references();
    Result<void> check_large_file_feature();
    bool has_sound_attributes(base::Bytes bytes, size_t first, bool in_block) const;
    Result<void> check_inode_attributes(InodeNumber number);

    // A data block that two inodes claim stays with the first and is copied for the second. Without room for a
    // copy the second lets go of it and keeps a hole there.
    Result<void> resolve_shared_blocks();
    Result<void> point(const Claim& claim, BlockNumber block);

    // The directory tree

    // Every block of a directory up to its size holds records; a missing one gets an empty block of its own.
    Result<void> fill_directory_holes();
    void write_dots(base::MutableBytes bytes, InodeNumber directory, InodeNumber parent) const;

    struct Pending {
        InodeNumber directory;
        InodeNumber parent;
    };
    Result<void> check_walk(InodeNumber start, InodeNumber parent);
    Result<void> check_directory(Pending directory, std::vector<Pending>& pending);

    // A directory block that the disk will not give: what it names stays unknown, so the tree is not whole. The walk
    // goes on with the rest, and the finding is made once for each directory.
    void cannot_list(InodeNumber directory, bool& reported);

    // Makes the records of a block follow each other to its end, keeping those before the first bad one.
    bool fix_records(InodeNumber directory, uint64_t index, base::MutableBytes bytes);

    bool is_sound_record(base::Bytes rest) const;
    bool chains_to_end(base::Bytes bytes) const;
    std::optional<size_t> next_sound_start(base::Bytes bytes, size_t at) const;

    // What lies from `offset` on is given to the record before it, or becomes one free record.
    static void end_block_at(base::MutableBytes bytes, std::optional<size_t> previous, size_t offset);

    // Answers whether the block changed. Its records already follow each other soundly.
    Result<bool> check_records(Pending directory, uint64_t index, base::MutableBytes bytes,
                               std::set<std::string, std::less<>>& names, std::vector<Pending>& pending);

    enum class Dots : uint8_t { Sound, Mended, DoNotFit };

    // The first two records of a directory are "." and "..", naming it and its parent.
    Result<Dots> check_dot(Pending directory, size_t position, base::MutableBytes rest);

    // Why an entry must go, if it must, as a finding.
    std::optional<std::string> check_entry(Pending directory, const Record& record) const;

    // Whether `child`, a directory first reached from `directory`, is named by the parent that its ".." gives; its
    // name here is then the second one, and goes.
    Result<bool> has_other_parent(InodeNumber directory, InodeNumber child);

    // Answers whether the record's type byte was wrong.
    bool check_type(const Record& record, base::MutableBytes rest);
    void take_entry(Pending directory, const Record& record, std::vector<Pending>& pending);

    // Unattached inodes

    Result<void> check_unattached();

    // Directories come first, and of those the tops of lost trees, because everything below them returns with them.
    Result<std::vector<InodeNumber>> find_unattached();
    Result<InodeNumber> find_lost_and_found();

    // An inode that cannot be given a name is left as it is, with all its blocks.
    // Answers whether the inode got its name.
    Result<bool> reattach(InodeNumber number, InodeNumber lost_and_found);

    // The driver's entries say only file, directory or link; a device, pipe or socket needs its own type.
    Result<void> set_record_type(InodeNumber directory, std::string_view name, uint16_t mode);

    // Link counts

    Result<void> check_links(InodeNumber number);

    // Bitmaps and free counts

    // After repairs the blocks in use are those that the records now name.
    Result<void> recount_blocks();
    Result<void> check_group(uint32_t number);

    // Returns the number of members that are really free.
    Result<uint32_t> check_bitmap(Bitmap bitmap, uint32_t group, BlockNumber holder);
    Result<void> check_totals();

    Ext2& volume_;
    const Geometry& geometry_;

    Marks used_blocks_;
    Marks metadata_;                    // The volume's own structures, which no inode's claim is copied from.
    Marks live_;                        // Inodes in use: reserved, or kept by a links count and of a known type.
    Marks directories_;                 // Of the live inodes.
    Marks seen_;                        // Reached from the root.
    base::Buffer<uint16_t> references_; // The entries that name each inode.
    base::Buffer<uint16_t> modes_;
    base::Buffer<uint16_t> directories_per_group_;
    std::map<BlockNumber, uint32_t> attribute_references_;
    std::vector<Claim> shared_;
    std::vector<InodeNumber> holes_;
    std::set<InodeNumber> still_unattached_;
    bool root_lost_ = false;
    bool tree_incomplete_ = false; // Some directory could not be read to its end.
    bool resize_mended_ = false;
    bool has_journal_ = false;
    bool has_large_file_ = false; // A regular file of 2 GiB or more was met.
    bool revision_0_ = false;     // which has no feature for files of 2 GiB or more
    bool made_by_hurd_ = false;   // whose inodes keep fields of their own where others keep none
    bool journal_misnamed_ = false;
    bool descriptors_patched_ = false;
    // The stored count of reserved descriptor blocks, where a look goes on by the count the volume bears out.
    std::optional<uint32_t> looked_reserved_descriptors_;
};

} // namespace fs::ext2
