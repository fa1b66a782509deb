#include "fs/ext2/layout.h"

#include <vector>

#include "base/utf8.h"
#include "fs/findings.h"

namespace fs::ext2 {
namespace {

namespace descriptor {
constexpr Field<uint32_t> BLOCK_BITMAP{0};
constexpr Field<uint32_t> INODE_BITMAP{4};
constexpr Field<uint32_t> INODE_TABLE{8};
constexpr Field<uint16_t> FREE_BLOCKS{12};
constexpr Field<uint16_t> FREE_INODES{14};
constexpr Field<uint16_t> USED_DIRECTORIES{16};
} // namespace descriptor

namespace inode {
constexpr Field<uint16_t> MODE{0};
constexpr Field<uint16_t> UID_LOW{2};
constexpr Field<uint32_t> SIZE_LOW{4};
constexpr Field<uint32_t> ACCESS_TIME{8};
constexpr Field<uint32_t> CHANGE_TIME{12};
constexpr Field<uint32_t> MODIFICATION_TIME{16};
constexpr Field<uint32_t> DELETION_TIME{20};
constexpr Field<uint16_t> GID_LOW{24};
constexpr Field<uint16_t> LINKS{26};
constexpr Field<uint32_t> SECTORS{28};
constexpr Field<uint32_t> FLAGS{32};
constexpr Field<uint32_t> ATTRIBUTE_BLOCK{104};
constexpr Field<uint32_t> SIZE_HIGH{108}; // regular files only
constexpr Field<uint16_t> UID_HIGH{120};
constexpr Field<uint16_t> GID_HIGH{122};

constexpr size_t POINTERS = 40;
} // namespace inode

namespace record {
constexpr size_t LENGTH = 4; // u16
constexpr Field<uint8_t> NAME_LENGTH{6};
constexpr Field<uint8_t> TYPE{7};

// A record that fills a 64 KiB block is too long for its length field, and stores one of two stand-ins.
constexpr size_t LONGEST = 65536;
constexpr uint16_t LONGEST_STORED = 0xFFFF;
} // namespace record

// A refusal, with its reason in `why` where the caller wants one.
std::unexpected<Error> refused(Error error, std::string* why, std::string reason) {
    if (why)
        *why = std::move(reason);
    return std::unexpected(error);
}

std::unexpected<Error> corrupt(std::string* why, std::string_view flaw) {
    return refused(Error::Corrupt, why, Findings::text(findings::ext2::BAD_SUPERBLOCK, flaw));
}

Result<void> read_features(base::Bytes bytes, Geometry& geometry, std::string* why) {
    using namespace superblock;
    geometry.inode_size = CLASSIC_INODE_SIZE;
    geometry.first_inode = CLASSIC_FIRST_INODE;
    if (REVISION.get(bytes) == 0)
        return {};

    const uint32_t incompatible = INCOMPATIBLE_FEATURES.get(bytes);
    if (incompatible & ~INCOMPATIBLE_FILETYPE)
        return refused(Error::Unsupported, why,
                       Findings::text(findings::ext2::UNKNOWN_INCOMPATIBLE_FEATURES,
                                      feature_names(INCOMPATIBLE_NAMES, incompatible & ~INCOMPATIBLE_FILETYPE)));

    const uint32_t read_only = READ_ONLY_FEATURES.get(bytes);
    geometry.file_types = incompatible & INCOMPATIBLE_FILETYPE;
    geometry.sparse_super = read_only & READ_ONLY_SPARSE_SUPER;
    geometry.read_only = read_only & ~(READ_ONLY_SPARSE_SUPER | READ_ONLY_LARGE_FILE);
    geometry.read_only_features = read_only;
    geometry.inode_size = INODE_SIZE.get(bytes);
    geometry.first_inode = FIRST_INODE.get(bytes);
    geometry.compatible_features = COMPATIBLE_FEATURES.get(bytes);
    if (COMPATIBLE_FEATURES.get(bytes) & COMPATIBLE_RESIZE_INODE)
        geometry.reserved_descriptor_blocks = RESERVED_DESCRIPTOR_BLOCKS.get(bytes);
    if (COMPATIBLE_FEATURES.get(bytes) & COMPATIBLE_SPARSE_SUPER2)
        geometry.backup_groups = {BACKUP_GROUPS[0].get(bytes), BACKUP_GROUPS[1].get(bytes)};
    return {};
}

// Every record and bitmap fits its block, and the volume fits its device; or else the field that does not.
std::optional<std::string_view> size_flaw(const Geometry& geometry, uint64_t device_bytes) {
    const auto fits_bitmap = [&](uint32_t members) { return members != 0 && members <= 8 * geometry.block_size; };
    if (!fits_bitmap(geometry.blocks_per_group))
        return "gruptaki blok sayısı geçersiz";
    if (!fits_bitmap(geometry.inodes_per_group))
        return "gruptaki inode sayısı geçersiz";
    if (geometry.inode_size < CLASSIC_INODE_SIZE || geometry.block_size % geometry.inode_size != 0)
        return "inode boyu geçersiz";
    if (geometry.first_data_block >= geometry.blocks_count)
        return "ilk veri bloğu geçersiz";
    if (geometry.position_of(geometry.blocks_count) > device_bytes)
        return "blok sayısı diskten büyük";
    if (geometry.position_of(geometry.blocks_count) < superblock::POSITION + superblock::SIZE)
        return "blok sayısı geçersiz";
    return std::nullopt;
}

// The tables fit in the volume, which bounds everything that is sized by the number of groups or inodes.
bool has_room_for_tables(const Geometry& geometry) {
    return geometry.descriptor_blocks() < geometry.blocks_per_group &&
           uint64_t{geometry.group_count} * geometry.inode_table_blocks() < geometry.blocks_count;
}

} // namespace

Result<Geometry> Geometry::parse(base::Bytes bytes, uint64_t device_bytes, std::string* why) {
    using namespace superblock;
    if (MAGIC.get(bytes) != MAGIC_VALUE)
        return std::unexpected(Error::Unsupported);

    Geometry geometry{};
    TRY(read_features(bytes, geometry, why));
    if (LOG_BLOCK_SIZE.get(bytes) > MAX_LOG_BLOCK_SIZE)
        return corrupt(why, "blok boyu geçersiz");

    geometry.block_size = MIN_BLOCK_SIZE << LOG_BLOCK_SIZE.get(bytes);
    geometry.blocks_count = BLOCKS_COUNT.get(bytes);
    geometry.inodes_count = INODES_COUNT.get(bytes);
    geometry.first_data_block = FIRST_DATA_BLOCK.get(bytes);
    geometry.blocks_per_group = BLOCKS_PER_GROUP.get(bytes);
    geometry.inodes_per_group = INODES_PER_GROUP.get(bytes);
    if (const auto flaw = size_flaw(geometry, device_bytes))
        return corrupt(why, *flaw);

    geometry.group_count = base::div_ceil(geometry.blocks_count - geometry.first_data_block, geometry.blocks_per_group);
    if (!has_room_for_tables(geometry))
        return corrupt(why, "grup tabloları birime sığmıyor");

    // The inodes are those of the groups' tables: the stored count is only a summary of them, which the checker
    // compares and mends.
    const uint64_t inodes_in_groups = uint64_t{geometry.group_count} * geometry.inodes_per_group;
    if (inodes_in_groups < ROOT_INODE || inodes_in_groups > UINT32_MAX)
        return corrupt(why, "inode sayısı geçersiz");
    geometry.inodes_count = static_cast<uint32_t>(inodes_in_groups);

    const std::string_view label = base::as_text(bytes.subspan(LABEL_OFFSET, LABEL_SIZE));
    geometry.label = base::utf8::lossy(label.substr(0, label.find('\0')));
    return geometry;
}

uint32_t Geometry::descriptor_blocks() const {
    return base::div_ceil(uint64_t{group_count} * Group::SIZE, block_size);
}

uint32_t Geometry::inode_table_blocks() const {
    return base::div_ceil(uint64_t{inodes_per_group} * inode_size, block_size);
}

// Other systems refuse to read a superblock whose descriptor size is not a power of two of at most 1,024 bytes, even
// where nothing reads the descriptors by it.
bool descriptor_size_is_possible(uint16_t size) {
    return size <= 1024 && (size & (size - 1)) == 0;
}

// Other systems leave room after the descriptors for as many blocks as the count says, on any revision and whether
// or not the volume can grow; only a volume with the resize inode has them.
bool has_stray_reserved_descriptors(base::Bytes bytes) {
    using namespace superblock;
    const bool can_grow = REVISION.get(bytes) != 0 && (COMPATIBLE_FEATURES.get(bytes) & COMPATIBLE_RESIZE_INODE) != 0;
    return !can_grow && RESERVED_DESCRIPTOR_BLOCKS.get(bytes) != 0;
}

std::optional<std::string_view> flaw_of(base::Bytes bytes, const Geometry& geometry) {
    using namespace superblock;
    if (INODES_COUNT.get(bytes) != uint64_t{geometry.inodes_per_group} * geometry.group_count)
        return "inode sayısı grupların inode'larına eşit değil";
    if (geometry.first_inode < CLASSIC_FIRST_INODE || geometry.first_inode > geometry.inodes_count)
        return "ilk inode geçersiz";
    if (geometry.first_data_block != (geometry.block_size == MIN_BLOCK_SIZE ? 1 : 0))
        return "ilk veri bloğu geçersiz";
    if (geometry.blocks_per_group % 8 != 0 || FRAGMENTS_PER_GROUP.get(bytes) != geometry.blocks_per_group ||
        LOG_FRAGMENT_SIZE.get(bytes) != LOG_BLOCK_SIZE.get(bytes))
        return "grup boyu geçersiz";
    // Other systems refuse to read a volume that holds more than half of itself back.
    if (RESERVED_BLOCKS_COUNT.get(bytes) > geometry.blocks_count / 2)
        return "ayrılmış blok sayısı geçersiz";
    if (REVISION.get(bytes) > 1)
        return "sürüm geçersiz";
    if (!descriptor_size_is_possible(DESCRIPTOR_SIZE.get(bytes)))
        return "tanım boyu geçersiz";
    if (has_stray_reserved_descriptors(bytes))
        return "ayrılmış tanım blokları geçersiz";
    return std::nullopt;
}

namespace {

// The fields that every copy of the superblock shares with the primary.
bool has_same_geometry(base::Bytes one, base::Bytes other) {
    using namespace superblock;
    const auto same = [&](auto field) { return field.get(one) == field.get(other); };
    if (!(same(INODES_COUNT) && same(BLOCKS_COUNT) && same(FIRST_DATA_BLOCK) && same(LOG_BLOCK_SIZE) &&
          same(LOG_FRAGMENT_SIZE) && same(BLOCKS_PER_GROUP) && same(FRAGMENTS_PER_GROUP) && same(INODES_PER_GROUP) &&
          same(REVISION)))
        return false;
    // The features are the primary's to say: a copy is never taken to write what the primary forbids.
    return REVISION.get(one) == 0 || (same(FIRST_INODE) && same(INODE_SIZE) && same(RESERVED_DESCRIPTOR_BLOCKS));
}

struct Copy {
    uint64_t position;
    std::array<uint8_t, superblock::SIZE> bytes;
    Geometry geometry;
};

// A sound copy of the superblock at `position`, which its own geometry must put at the start of group `group`.
std::optional<Copy> copy_at(uint64_t position, uint32_t group, uint64_t device_bytes, ReadAt read) {
    Copy copy{.position = position, .bytes = {}, .geometry = {}};
    if (position > device_bytes || device_bytes - position < superblock::SIZE || !read(position, copy.bytes))
        return std::nullopt;
    auto geometry = Geometry::parse(copy.bytes, device_bytes);
    if (!geometry || flaw_of(copy.bytes, *geometry) || geometry->group_count <= group ||
        geometry->position_of(geometry->first_block_of(group)) != position)
        return std::nullopt;
    copy.geometry = std::move(*geometry);
    return copy;
}

// The copy in group 1: where the primary puts it, if the primary says enough for that, or where each block size
// puts it by default.
std::optional<Copy> find_copy(base::Bytes primary, uint64_t device_bytes, ReadAt read) {
    using namespace superblock;
    std::vector<uint64_t> positions;
    const uint32_t log_size = LOG_BLOCK_SIZE.get(primary);
    if (log_size <= MAX_LOG_BLOCK_SIZE && FIRST_DATA_BLOCK.get(primary) <= 1 && BLOCKS_PER_GROUP.get(primary) != 0)
        positions.push_back((uint64_t{FIRST_DATA_BLOCK.get(primary)} + BLOCKS_PER_GROUP.get(primary))
                            << (10 + log_size));
    for (uint32_t log = 0; log <= MAX_LOG_BLOCK_SIZE; ++log) {
        const uint64_t block_size = uint64_t{MIN_BLOCK_SIZE} << log;
        const uint64_t first = log == 0 ? 1 : 0;
        positions.push_back((first + 8 * block_size) * block_size);
        // Groups 0 and 1 both begin with a copy, so their block bitmaps lie a group apart.
        std::array<uint8_t, MIN_BLOCK_SIZE> descriptors{};
        if ((first + 2) * block_size > device_bytes || !read((first + 1) * block_size, descriptors))
            continue;
        const Group zero = Group::parse(descriptors);
        const Group one = Group::parse(std::span{descriptors}.subspan(Group::SIZE));
        if (one.block_bitmap > zero.block_bitmap)
            positions.push_back((first + one.block_bitmap - zero.block_bitmap) * block_size);
    }
    for (const uint64_t position : positions) {
        if (auto copy = copy_at(position, 1, device_bytes, read))
            return copy;
    }
    return std::nullopt;
}

// Whether a copy beyond group 1 agrees with the primary rather than with the copy in group 1.
bool further_copy_sides_with(base::Bytes primary, const Copy& first, uint64_t device_bytes, ReadAt read) {
    const Geometry& geometry = first.geometry;
    for (uint32_t group = 2; group < geometry.group_count; ++group) {
        if (!geometry.holds_copy(group))
            continue;
        std::array<uint8_t, superblock::SIZE> bytes{};
        const uint64_t position = geometry.position_of(geometry.first_block_of(group));
        if (position > device_bytes || device_bytes - position < superblock::SIZE || !read(position, bytes) ||
            superblock::MAGIC.get(bytes) != superblock::MAGIC_VALUE)
            continue;
        return has_same_geometry(bytes, primary) && !has_same_geometry(bytes, first.bytes);
    }
    return false;
}

// Whether the geometry finds the root where it says: a directory whose first block starts with "." and ".." naming
// the root itself.
bool finds_root(const Geometry& geometry, ReadAt read) {
    std::vector<uint8_t> bytes(geometry.block_size);
    if (!read(geometry.position_of(geometry.first_data_block + 1), bytes))
        return false;
    const Group first = Group::parse(bytes);
    // The root's record lies in the first block of the table, as records are no larger than a block.
    if (first.inode_table <= geometry.first_data_block || first.inode_table >= geometry.blocks_count ||
        uint64_t{ROOT_INODE} * geometry.inode_size > geometry.block_size ||
        !read(geometry.position_of(first.inode_table), bytes))
        return false;
    const Inode root = Inode::parse(std::span{bytes}.subspan((ROOT_INODE - 1) * geometry.inode_size));
    const BlockNumber block = root.pointers[0];
    std::vector<uint8_t>& start = bytes;
    if (!root.is_directory() || block <= geometry.first_data_block || block >= geometry.blocks_count ||
        !read(geometry.position_of(block), start))
        return false;
    const auto dot = Record::parse(start);
    const auto dot_dot = dot && dot->length + Record::HEADER_SIZE <= start.size()
                             ? Record::parse(std::span{start}.subspan(dot->length))
                             : std::unexpected(Error::Corrupt);
    return dot && dot_dot && dot->name == "." && dot->inode == ROOT_INODE && dot_dot->name == ".." &&
           dot_dot->inode == ROOT_INODE;
}

// Whether the block bitmap of the last group marks in use what lies past the end of the volume, as every writer of
// this layout leaves it.
bool ends_where_the_bitmap_does(const Geometry& geometry, ReadAt read) {
    const uint32_t last = geometry.group_count - 1;
    const uint64_t members = geometry.blocks_count - geometry.first_block_of(last);
    std::vector<uint8_t> bytes(geometry.block_size);
    const uint64_t table = geometry.position_of(geometry.first_data_block + 1);
    const uint64_t holder =
        geometry.position_of(table / geometry.block_size + last * Group::SIZE / geometry.block_size);
    if (!read(holder, bytes))
        return false;
    const BlockNumber bitmap =
        Group::parse(std::span{bytes}.subspan(last * Group::SIZE % geometry.block_size)).block_bitmap;
    if (bitmap <= geometry.first_data_block || bitmap >= geometry.blocks_count ||
        !read(geometry.position_of(bitmap), bytes))
        return false;
    for (uint64_t member = members; member < 8 * uint64_t{geometry.block_size}; ++member) {
        if (!test_bit(bytes, member))
            return false;
    }
    return true;
}

bool makes_sense_of_the_volume(const Geometry& geometry, ReadAt read) {
    return finds_root(geometry, read) && ends_where_the_bitmap_does(geometry, read);
}

// Whether group 0 bears out `inodes` inodes to a group as every writer of this layout leaves them: the inode table
// fills its last block and stops short of the root's first block, and the inode bitmap marks every bit past the last
// inode in use.
bool bears_out_inodes_per_group(const Geometry& geometry, uint32_t inodes, ReadAt read) {
    const uint64_t table_bytes = uint64_t{inodes} * geometry.inode_size;
    if (inodes == 0 || inodes > 8 * geometry.block_size || table_bytes % geometry.block_size != 0)
        return false;
    std::vector<uint8_t> bytes(geometry.block_size);
    if (!read(geometry.position_of(geometry.first_data_block + 1), bytes))
        return false;
    const Group zero = Group::parse(bytes);
    const uint64_t table_end = zero.inode_table + table_bytes / geometry.block_size;
    if (zero.inode_table <= geometry.first_data_block || table_end > geometry.blocks_count ||
        !read(geometry.position_of(zero.inode_table), bytes))
        return false;
    const Inode root = Inode::parse(std::span{bytes}.subspan((ROOT_INODE - 1) * geometry.inode_size));
    if (root.pointers[0] >= zero.inode_table && root.pointers[0] < table_end)
        return false;
    if (zero.inode_bitmap <= geometry.first_data_block || zero.inode_bitmap >= geometry.blocks_count ||
        !read(geometry.position_of(zero.inode_bitmap), bytes))
        return false;
    for (uint64_t member = inodes; member < 8 * uint64_t{geometry.block_size}; ++member) {
        if (!test_bit(bytes, member))
            return false;
    }
    return true;
}

// Without a copy, a primary whose inode count and inodes to a group disagree has one of them damaged: the count is
// taken where group 0 bears out its share and not the stored number.
void settle_inodes_per_group(base::Bytes primary, Geometry& geometry, ReadAt read) {
    const uint32_t stored = superblock::INODES_COUNT.get(primary);
    if (stored == geometry.inodes_count || stored % geometry.group_count != 0)
        return;
    const uint32_t share = stored / geometry.group_count;
    if (uint64_t{ROOT_INODE} * geometry.inode_size > geometry.block_size ||
        !bears_out_inodes_per_group(geometry, share, read) ||
        bears_out_inodes_per_group(geometry, geometry.inodes_per_group, read))
        return;
    geometry.inodes_per_group = share;
    geometry.inodes_count = stored;
}

// Whether the volume's first sector is the boot sector of a FAT32 or exFAT volume, which a formatter may have written
// over an ext2 volume whose copies it left.
bool starts_with_a_boot_sector(ReadAt read) {
    constexpr size_t BOOT_SECTOR_SIZE = 512;
    std::array<uint8_t, BOOT_SECTOR_SIZE> first{};
    const auto named = [&](size_t offset, std::string_view name) {
        return std::ranges::equal(std::span{first}.subspan(offset, name.size()), name);
    };
    return read(0, first) && first[510] == 0x55 && first[511] == 0xAA &&
           (named(3, "EXFAT   ") || named(82, "FAT32   "));
}

} // namespace

Result<ChosenSuperblock> choose_superblock(base::Bytes primary, uint64_t device_bytes, ReadAt read, std::string* why) {
    // A primary without the magic is ext2 only where a copy in group 1 is sound and finds the volume's root and the
    // end of its bitmap where it says: a volume of another kind does not carry both, even over an old ext2 one.
    if (superblock::MAGIC.get(primary) != superblock::MAGIC_VALUE) {
        if (starts_with_a_boot_sector(read))
            return std::unexpected(Error::Unsupported);
        const std::optional<Copy> copy = find_copy(primary, device_bytes, read);
        if (!copy || !makes_sense_of_the_volume(copy->geometry, read))
            return std::unexpected(Error::Unsupported);
        return ChosenSuperblock{copy->geometry, copy->position};
    }

    // The primary's reason is given only where no copy is taken instead.
    std::string primary_why;
    auto geometry = Geometry::parse(primary, device_bytes, &primary_why);
    if (!geometry && geometry.error() == Error::Unsupported)
        return refused(geometry.error(), why, std::move(primary_why));
    const bool sound = geometry && !flaw_of(primary, *geometry);
    const std::optional<Copy> copy = find_copy(primary, device_bytes, read);
    // Where both are possible and they disagree, a copy that makes no sense of the volume is the damaged one.
    const bool keep_primary =
        !copy ||
        (sound &&
         (has_same_geometry(primary, copy->bytes) || further_copy_sides_with(primary, *copy, device_bytes, read) ||
          (makes_sense_of_the_volume(*geometry, read) && !makes_sense_of_the_volume(copy->geometry, read))));
    if (keep_primary && !geometry)
        return refused(geometry.error(), why, std::move(primary_why));
    if (keep_primary && !copy)
        settle_inodes_per_group(primary, *geometry, read);
    if (keep_primary)
        return ChosenSuperblock{std::move(*geometry), std::nullopt};
    return ChosenSuperblock{copy->geometry, copy->position};
}

bool Geometry::holds_copy(uint32_t group) const {
    if (group == 0)
        return true;
    if (backup_groups)
        return group == (*backup_groups)[0] || group == (*backup_groups)[1];
    return !sparse_super || has_super(group);
}

std::string superblock::feature_names(std::span<const NamedFeature> names, uint32_t bits) {
    std::string text;
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((bits & bit) == 0)
            continue;
        const auto named = std::ranges::find(names, bit, &NamedFeature::bit);
        text += base::format("{}{}", text.empty() ? "" : ", ",
                             named != names.end() ? std::string{named->name} : base::format("0x{:x}", bit));
    }
    return text;
}

bool has_super(uint32_t group) {
    const auto is_power_of = [group](uint64_t factor) {
        uint64_t power = 1;
        while (power < group)
            power *= factor;
        return power == group;
    };
    return group == 0 || is_power_of(3) || is_power_of(5) || is_power_of(7);
}

Group Group::parse(base::Bytes record) {
    using namespace descriptor;
    return {BLOCK_BITMAP.get(record), INODE_BITMAP.get(record), INODE_TABLE.get(record),
            FREE_BLOCKS.get(record),  FREE_INODES.get(record),  USED_DIRECTORIES.get(record)};
}

void Group::serialize(base::MutableBytes record) const {
    using namespace descriptor;
    std::ranges::fill(record.first(SIZE), 0);
    BLOCK_BITMAP.set(record, block_bitmap);
    INODE_BITMAP.set(record, inode_bitmap);
    INODE_TABLE.set(record, inode_table);
    FREE_BLOCKS.set(record, free_blocks);
    FREE_INODES.set(record, free_inodes);
    USED_DIRECTORIES.set(record, used_directories);
}

Inode Inode::parse(base::Bytes record) {
    using namespace inode;
    Inode parsed{
        .mode = MODE.get(record),
        .uid = UID_LOW.get(record) | uint32_t{UID_HIGH.get(record)} << 16,
        .gid = GID_LOW.get(record) | uint32_t{GID_HIGH.get(record)} << 16,
        .size = SIZE_LOW.get(record),
        .access_time = ACCESS_TIME.get(record),
        .change_time = CHANGE_TIME.get(record),
        .modification_time = MODIFICATION_TIME.get(record),
        .deletion_time = DELETION_TIME.get(record),
        .links = LINKS.get(record),
        .sectors = SECTORS.get(record),
        .flags = FLAGS.get(record),
        .attribute_block = ATTRIBUTE_BLOCK.get(record),
    };
    if (parsed.is_regular())
        parsed.size |= uint64_t{SIZE_HIGH.get(record)} << 32;
    for (size_t index = 0; index < parsed.pointers.size(); ++index)
        parsed.pointers[index] = le32(record, POINTERS + pointer_entry(index));
    return parsed;
}

void Inode::serialize(base::MutableBytes record) const {
    using namespace inode;
    MODE.set(record, mode);
    UID_LOW.set(record, uid);
    UID_HIGH.set(record, uid >> 16);
    GID_LOW.set(record, gid);
    GID_HIGH.set(record, gid >> 16);
    SIZE_LOW.set(record, size);
    ACCESS_TIME.set(record, access_time);
    CHANGE_TIME.set(record, change_time);
    MODIFICATION_TIME.set(record, modification_time);
    DELETION_TIME.set(record, deletion_time);
    LINKS.set(record, links);
    SECTORS.set(record, sectors);
    FLAGS.set(record, flags);
    ATTRIBUTE_BLOCK.set(record, attribute_block);

    if (is_regular())
        SIZE_HIGH.set(record, size >> 32);
    for (size_t index = 0; index < pointers.size(); ++index)
        put32(record, POINTERS + pointer_entry(index), pointers[index]);
}

bool Inode::owns_blocks(const Geometry& geometry) const {
    switch (mode & MODE_TYPE) {
    case MODE_FIFO:
    case MODE_CHARACTER_DEVICE:
    case MODE_BLOCK_DEVICE:
    case MODE_SOCKET: return false;
    case MODE_SYMLINK: return sectors > (attribute_block != 0 ? geometry.sectors_per_block() : 0);
    default: return true;
    }
}

FileType file_type_of(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_DIRECTORY: return FileType::Directory;
    case MODE_SYMLINK: return FileType::Symlink;
    default: return FileType::Regular;
    }
}

Result<size_t> Record::length_of(base::Bytes rest) {
    size_t length = le16(rest, record::LENGTH);
    if (rest.size() == record::LONGEST && (length == record::LONGEST_STORED || length == 0))
        length = record::LONGEST;
    if (length < HEADER_SIZE || length > rest.size())
        return std::unexpected(Error::Corrupt);
    return length;
}

Result<Record> Record::parse(base::Bytes rest) {
    const size_t length = TRY(length_of(rest));
    const base::Bytes name = base::slice(rest, HEADER_SIZE, record::NAME_LENGTH.get(rest)).value_or(base::Bytes{});
    return Record{INODE.get(rest), length, FileType{record::TYPE.get(rest)}, base::as_text(name)};
}

void Record::serialize(base::MutableBytes rest) const {
    INODE.set(rest, inode);
    set_length(rest, length);
    record::NAME_LENGTH.set(rest, name.size());
    record::TYPE.set(rest, std::to_underlying(type));
    base::copy(rest.subspan(HEADER_SIZE), base::as_bytes(name));
}

void Record::set_length(base::MutableBytes rest, size_t length) {
    put16(rest, record::LENGTH, std::min<size_t>(length, record::LONGEST_STORED));
}

} // namespace fs::ext2
