// The on-disk layout of ext2, revisions 0 and 1: superblock, block groups, inodes and directory records.
// The driver and the installer's formatter share it. Everything is little-endian.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "base/field.h"
#include "base/function_ref.h"
#include "base/math.h"
#include "fs/ext2/error.h"

namespace fs::ext2 {

using base::Field;
using BlockNumber = uint32_t;
using InodeNumber = uint32_t;

// Byte access: a little-endian u16 or u32 at an offset that the caller keeps inside the bytes. A `Field` is the same
// access with its offset and width named.
inline uint16_t le16(base::Bytes bytes, size_t offset) {
    return base::load_le<uint16_t>(bytes, offset);
}

inline uint32_t le32(base::Bytes bytes, size_t offset) {
    return base::load_le<uint32_t>(bytes, offset);
}

inline void put16(base::MutableBytes bytes, size_t offset, uint16_t value) {
    base::store_le<uint16_t>(bytes, offset, value);
}

inline void put32(base::MutableBytes bytes, size_t offset, uint32_t value) {
    base::store_le<uint32_t>(bytes, offset, value);
}

// Where entry `entry` of a row of block pointers starts: in an indirect block, or in an inode's pointer area.
constexpr size_t pointer_entry(size_t entry) {
    return entry * sizeof(BlockNumber);
}

inline constexpr InodeNumber ROOT_INODE = 2;
inline constexpr InodeNumber RESIZE_INODE = 7;

// What revision 0 fixes and revision 1 lets the superblock choose.
inline constexpr InodeNumber CLASSIC_FIRST_INODE = 11;
inline constexpr uint32_t CLASSIC_INODE_SIZE = 128;

inline constexpr uint32_t MIN_BLOCK_SIZE = 1024;
inline constexpr uint32_t MAX_LOG_BLOCK_SIZE = 6;

namespace superblock {

inline constexpr uint64_t POSITION = 1024;
inline constexpr size_t SIZE = 1024;

inline constexpr Field<uint32_t> INODES_COUNT{0};
inline constexpr Field<uint32_t> BLOCKS_COUNT{4};
inline constexpr Field<uint32_t> RESERVED_BLOCKS_COUNT{8};
inline constexpr Field<uint32_t> FREE_BLOCKS_COUNT{12};
inline constexpr Field<uint32_t> FREE_INODES_COUNT{16};
inline constexpr Field<uint32_t> FIRST_DATA_BLOCK{20};
inline constexpr Field<uint32_t> LOG_BLOCK_SIZE{24};
inline constexpr Field<uint32_t> LOG_FRAGMENT_SIZE{28};
inline constexpr Field<uint32_t> BLOCKS_PER_GROUP{32};
inline constexpr Field<uint32_t> FRAGMENTS_PER_GROUP{36};
inline constexpr Field<uint32_t> INODES_PER_GROUP{40};
inline constexpr Field<uint32_t> WRITE_TIME{48};
inline constexpr Field<uint16_t> MOUNT_COUNT{52};
inline constexpr Field<uint16_t> MAX_MOUNT_COUNT{54};
inline constexpr Field<uint16_t> MAGIC{56};
inline constexpr Field<uint16_t> STATE{58};
inline constexpr Field<uint16_t> ON_ERRORS{60};
inline constexpr Field<uint32_t> LAST_CHECK_TIME{64};
inline constexpr Field<uint32_t> CREATOR_OS{72};
inline constexpr Field<uint32_t> REVISION{76};
inline constexpr Field<uint32_t> FIRST_INODE{84};
inline constexpr Field<uint16_t> INODE_SIZE{88};
inline constexpr Field<uint16_t> GROUP_OF_COPY{90};
inline constexpr Field<uint32_t> COMPATIBLE_FEATURES{92};
inline constexpr Field<uint32_t> INCOMPATIBLE_FEATURES{96};
inline constexpr Field<uint32_t> READ_ONLY_FEATURES{100};
inline constexpr size_t UUID_OFFSET = 104;
inline constexpr size_t LABEL_OFFSET = 120;
inline constexpr size_t LABEL_SIZE = 16;
inline constexpr Field<uint16_t> RESERVED_DESCRIPTOR_BLOCKS{206};
// The inode that holds the journal, 0 where it lies on another device.
inline constexpr Field<uint32_t> JOURNAL_INODE{224};
// With sparse_super2: the only groups besides group 0 that hold a copy, 0 for none.
inline constexpr Field<uint32_t> BACKUP_GROUPS[] = {Field<uint32_t>{588}, Field<uint32_t>{592}};
// Read only by volumes of 64-bit block numbers, which this system does not mount.
inline constexpr Field<uint16_t> DESCRIPTOR_SIZE{254};

inline constexpr uint16_t MAGIC_VALUE = 0xEF53;
inline constexpr uint16_t STATE_CLEAN = 1;
inline constexpr uint16_t ON_ERRORS_CONTINUE = 1;
inline constexpr uint16_t NO_MOUNT_LIMIT = 0xFFFF;
inline constexpr uint32_t CREATOR_HURD = 1;

inline constexpr uint32_t COMPATIBLE_JOURNAL = 0x0004;
inline constexpr uint32_t COMPATIBLE_RESIZE_INODE = 0x0010;
inline constexpr uint32_t COMPATIBLE_SPARSE_SUPER2 = 0x0200;
inline constexpr uint32_t COMPATIBLE_STABLE_INODES = 0x0800;
inline constexpr uint32_t INCOMPATIBLE_FILETYPE = 0x0002;
inline constexpr uint32_t READ_ONLY_SPARSE_SUPER = 0x0001;
inline constexpr uint32_t READ_ONLY_LARGE_FILE = 0x0002;

// Each feature bit by the name that the tools which make these volumes give it, so that a volume is declined by what
// it has and not by a number.
struct NamedFeature {
    uint32_t bit;
    std::string_view name;
};
inline constexpr NamedFeature COMPATIBLE_NAMES[] = {
    {0x0001, "dir_prealloc"},   {0x0002, "imagic_inodes"}, {0x0004, "has_journal"}, {0x0008, "ext_attr"},
    {0x0010, "resize_inode"},   {0x0020, "dir_index"},     {0x0040, "lazy_bg"},     {0x0080, "exclude_inode"},
    {0x0100, "exclude_bitmap"}, {0x0200, "sparse_super2"}, {0x0400, "fast_commit"}, {0x0800, "stable_inodes"},
    {0x1000, "orphan_file"},
};
inline constexpr NamedFeature READ_ONLY_NAMES[] = {
    {0x0001, "sparse_super"},    {0x0002, "large_file"}, {0x0004, "btree_dir"},     {0x0008, "huge_file"},
    {0x0010, "uninit_bg"},       {0x0020, "dir_nlink"},  {0x0040, "extra_isize"},   {0x0080, "snapshot"},
    {0x0100, "quota"},           {0x0200, "bigalloc"},   {0x0400, "metadata_csum"}, {0x0800, "replica"},
    {0x1000, "read-only"},       {0x2000, "project"},    {0x4000, "shared_blocks"}, {0x8000, "verity"},
    {0x10000, "orphan_present"},
};
inline constexpr NamedFeature INCOMPATIBLE_NAMES[] = {
    {0x0001, "compression"}, {0x0002, "filetype"},    {0x0004, "needs_recovery"}, {0x0008, "journal_dev"},
    {0x0010, "meta_bg"},     {0x0040, "extent"},      {0x0080, "64bit"},          {0x0100, "mmp"},
    {0x0200, "flex_bg"},     {0x0400, "ea_inode"},    {0x1000, "dirdata"},        {0x2000, "metadata_csum_seed"},
    {0x4000, "large_dir"},   {0x8000, "inline_data"}, {0x10000, "encrypt"},       {0x20000, "casefold"},
};

// "name, name, 0x..." for the bits, a bit without a name by its value.
std::string feature_names(std::span<const NamedFeature> names, uint32_t bits);

} // namespace superblock

// What the superblock says about a volume and that never changes, checked against the device.
struct Geometry {
    std::string label;
    uint32_t block_size;
    uint32_t inode_size;
    uint32_t blocks_count;
    uint32_t inodes_count;
    BlockNumber first_data_block;
    InodeNumber first_inode;
    uint32_t blocks_per_group;
    uint32_t inodes_per_group;
    uint32_t group_count;
    uint32_t reserved_descriptor_blocks;
    uint32_t compatible_features; // 0 on revision 0
    bool file_types;
    bool sparse_super;
    bool read_only;
    uint32_t read_only_features; // 0 on revision 0
    // With sparse_super2, the two groups besides group 0 that hold copies (0 for none).
    std::optional<std::array<uint32_t, 2>> backup_groups;

    // Where it refuses a volume that is ext2, `why` is given a line naming the field.
    static Result<Geometry> parse(base::Bytes superblock, uint64_t device_bytes, std::string* why = nullptr);

    uint32_t sectors_per_block() const { return block_size / 512; }
    uint32_t pointers_per_block() const { return block_size / sizeof(BlockNumber); }
    uint64_t position_of(BlockNumber block) const { return uint64_t{block} * block_size; }
    uint32_t group_of(InodeNumber inode) const { return (inode - 1) / inodes_per_group; }
    BlockNumber first_block_of(uint32_t group) const { return first_data_block + group * blocks_per_group; }
    uint32_t descriptor_blocks() const;
    uint32_t inode_table_blocks() const;
    // Whether the group starts with a copy of the superblock and the descriptor table, by the volume's features.
    bool holds_copy(uint32_t group) const;
};

// Whether a group holds a copy of the superblock on a volume with sparse copies: 0, 1 and the powers of 3, 5 and 7.
bool has_super(uint32_t group);

// The superblock that a volume is read by. The primary is taken unless its geometry is impossible or disagrees with
// the copy in group 1; then the copy is, unless a further copy sides with the primary. A copy is looked for where the
// primary's geometry puts group 1, and where each block size puts it by default.
struct ChosenSuperblock {
    Geometry geometry;
    std::optional<uint64_t> copy; // The byte position of the copy that was taken in place of the primary.
};
using ReadAt = base::FunctionRef<bool(uint64_t position, base::MutableBytes bytes)>;
// A volume that is ext2 and is refused gets the reason in `why`.
Result<ChosenSuperblock> choose_superblock(base::Bytes primary, uint64_t device_bytes, ReadAt read,
                                           std::string* why = nullptr);

// Whether a superblock's descriptor size is one that other systems read.
bool descriptor_size_is_possible(uint16_t size);

// Whether a superblock reserves descriptor blocks for growing a volume that has no resize inode to hold them.
bool has_stray_reserved_descriptors(base::Bytes superblock);

// What makes a parsed superblock impossible beyond what `Geometry::parse` refuses, as a finding; none if it is sound.
std::optional<std::string_view> flaw_of(base::Bytes superblock, const Geometry& geometry);

// One entry of the group descriptor table.
struct Group {
    static constexpr size_t SIZE = 32;

    BlockNumber block_bitmap;
    BlockNumber inode_bitmap;
    BlockNumber inode_table;
    uint16_t free_blocks;
    uint16_t free_inodes;
    uint16_t used_directories;

    static Group parse(base::Bytes record);
    void serialize(base::MutableBytes record) const;
    bool operator==(const Group&) const = default;
};

inline bool test_bit(base::Bytes bitmap, size_t member) {
    return bitmap[member / 8] >> (member % 8) & 1;
}

inline void flip_bit(base::MutableBytes bitmap, size_t member) {
    bitmap[member / 8] ^= 1 << (member % 8);
}

// The type, in the top four bits of an inode's mode.
inline constexpr uint16_t MODE_TYPE = 0xF000;
inline constexpr uint16_t MODE_FIFO = 0x1000;
inline constexpr uint16_t MODE_CHARACTER_DEVICE = 0x2000;
inline constexpr uint16_t MODE_DIRECTORY = 0x4000;
inline constexpr uint16_t MODE_BLOCK_DEVICE = 0x6000;
inline constexpr uint16_t MODE_REGULAR = 0x8000;
inline constexpr uint16_t MODE_SYMLINK = 0xA000;
inline constexpr uint16_t MODE_SOCKET = 0xC000;

inline constexpr size_t DIRECT_POINTERS = 12;
inline constexpr size_t INDIRECT_LEVELS = 3;

// The levels of indirect blocks between one of an inode's pointers and the data.
constexpr size_t levels_below(size_t pointer) {
    return pointer < DIRECT_POINTERS ? 0 : pointer - DIRECT_POINTERS + 1;
}

struct Inode {
    static constexpr uint32_t FLAG_HASHED_INDEX = 0x1000;
    static constexpr uint16_t MAX_LINKS = 0xFFFF;

    // Records longer than 128 bytes say how much of the rest is in use.
    static constexpr Field<uint16_t> EXTRA_SIZE{128};
    static constexpr uint16_t EXTRA_SIZE_VALUE = 32;

    uint16_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint64_t size = 0;
    uint32_t access_time = 0;
    uint32_t change_time = 0;
    uint32_t modification_time = 0;
    uint32_t deletion_time = 0;
    uint16_t links = 0;
    uint32_t sectors = 0; // Of data, indirect and attribute blocks together.
    uint32_t flags = 0;
    std::array<BlockNumber, DIRECT_POINTERS + INDIRECT_LEVELS> pointers{};
    BlockNumber attribute_block = 0;

    static Inode parse(base::Bytes record);

    // Stores these fields and leaves every other byte of the record alone.
    void serialize(base::MutableBytes record) const;

    bool is_directory() const { return (mode & MODE_TYPE) == MODE_DIRECTORY; }
    bool is_regular() const { return (mode & MODE_TYPE) == MODE_REGULAR; }
    bool is_symlink() const { return (mode & MODE_TYPE) == MODE_SYMLINK; }
    bool is_deleted() const { return mode == 0 || deletion_time != 0; }

    // False where the pointers hold something else: a device number, or the target of a short symbolic link.
    bool owns_blocks(const Geometry& geometry) const;
};

// A block of extended attributes. Inodes with equal attributes may share one.
namespace attribute_block {
inline constexpr Field<uint32_t> MAGIC{0};
inline constexpr Field<uint32_t> REFERENCES{4};
inline constexpr uint32_t MAGIC_VALUE = 0xEA020000;
} // namespace attribute_block

// The first block of a journal, whose fields are big-endian: its magic number, and the first block of the
// transactions that a replay must write to the volume, 0 where there are none.
namespace journal {
inline constexpr InodeNumber INODE = 8;
inline constexpr size_t MAGIC = 0;
inline constexpr uint32_t MAGIC_VALUE = 0xC03B3998;
inline constexpr size_t START = 28;
} // namespace journal

enum class FileType : uint8_t { Unknown = 0, Regular = 1, Directory = 2, Symlink = 7 };

FileType file_type_of(uint16_t mode);

// One record of a directory block.
struct Record {
    static constexpr size_t HEADER_SIZE = 8;
    static constexpr size_t MAX_NAME = 255;
    static constexpr Field<uint32_t> INODE{0};

    InodeNumber inode; // 0 marks a free record.
    size_t length;     // From this record to the next.
    FileType type;
    std::string_view name; // Empty when the stored name runs past the end of the block.

    static constexpr size_t space_for(size_t name_length) { return base::align_up(HEADER_SIZE + name_length, 4); }

    // `rest` reaches from the record to the end of its block and holds at least a header.
    static Result<Record> parse(base::Bytes rest);
    // Where the next record starts, relative to this one; for a walk that looks at no name on its way.
    static Result<size_t> length_of(base::Bytes rest);
    void serialize(base::MutableBytes rest) const;
    static void set_length(base::MutableBytes rest, size_t length);
};

} // namespace fs::ext2
