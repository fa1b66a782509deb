// Every inode record, before the tree is walked: its type, flags and unused fields, its sizes, and the blocks
// that it claims, each block for the first inode that claims it.
#include <bit>
#include <set>

#include "base/utf8.h"
#include "fs/ext2/check.h"
#include "fs/ext2/name_hash.h"
#include "fs/findings.h"

namespace fs::ext2 {
namespace {

constexpr uint32_t COMPATIBLE_IMAGIC_INODES = 0x0002;
constexpr uint32_t FLAG_IMAGIC = 0x2000;
constexpr uint32_t FLAG_IMMUTABLE = 0x10; // Only files and directories may have these two.
constexpr uint32_t FLAG_APPEND_ONLY = 0x20;
constexpr uint16_t ROOT_MODE = MODE_DIRECTORY | 0755;

constexpr uint32_t COMPATIBLE_DIRECTORY_INDEX = 0x0020;
constexpr uint32_t COMPATIBLE_ATTRIBUTES = 0x0008;
// The entries of a block of attributes follow its header.
constexpr size_t ATTRIBUTE_BLOCK_HEADER = 32;
// Files larger than this need the large-file feature.
constexpr uint64_t LARGEST_SMALL_FILE = (uint64_t{1} << 31) - 1;
// Without the feature for larger ones, which this driver refuses, other systems hold a directory to 2 GiB and one
// block more.
constexpr uint64_t MAX_DIRECTORY_BYTES = uint64_t{1} << 31;
constexpr uint32_t FLAG_EXTENTS = 0x80000;
constexpr uint32_t FLAG_INLINE_DATA = 0x10000000;
constexpr uint32_t FLAG_ENCRYPTED = 0x800;
constexpr uint32_t FLAG_CASEFOLD = 0x40000000;
// Flags of features that a volume this driver mounts never has.
constexpr uint32_t FOREIGN_FLAGS = FLAG_EXTENTS | FLAG_INLINE_DATA | FLAG_ENCRYPTED | FLAG_CASEFOLD;

// Raw inode fields that this volume's features leave unused, and that must therefore be zero.
constexpr Field<uint32_t> FRAGMENT_ADDRESS{112};
constexpr Field<uint16_t> BLOCKS_HIGH{116}; // on the Hurd, the fragment number and size, which must be 0 too
// On the Hurd, the high bits of the mode, which the Hurd keeps there.
constexpr Field<uint16_t> ATTRIBUTE_BLOCK_HIGH{118};
constexpr Field<uint32_t> DIRECTORY_SIZE_HIGH{108};

// Times of records longer than 128 bytes: the seconds, and the field whose low two bits extend them.
constexpr std::array<std::pair<Field<uint32_t>, Field<uint32_t>>, 4> EXTRA_TIMES{{
    {{12}, {132}},  // change
    {{16}, {136}},  // modification
    {{8}, {140}},   // access
    {{144}, {148}}, // creation
}};
constexpr uint32_t EPOCH_BITS = 0x3;

constexpr Field<uint32_t> ATTRIBUTE_BLOCKS{8}; // of an attribute block: how many blocks it spans

// The root of a hashed directory index, after "." and "..".
// A journal's first block, in big-endian order: its magic number, kind (3 or 4), block size and length.
constexpr uint64_t MIN_JOURNAL_BLOCKS = 1024;
// Of the journal's superblock, big-endian: its kind, and what its second version adds from byte 36 on, of which the
// features and the count of volumes that share the journal (one, for a journal inside its volume) are looked at.
constexpr size_t JOURNAL_KIND = 4;
constexpr uint32_t JOURNAL_VERSION_2 = 4;
constexpr size_t JOURNAL_VERSION_1_BYTES = 36;
constexpr size_t JOURNAL_INCOMPATIBLE = 40;
constexpr size_t JOURNAL_READ_ONLY = 44;
constexpr size_t JOURNAL_USERS = 64;
// Revocation, 64-bit blocks, commits without waiting, checksums of versions 2 and 3, fast commits.
constexpr uint32_t KNOWN_JOURNAL_INCOMPATIBLE = 0x3F;
// Of the superblock: the copy of the journal inode's block pointers and size, with the kind of that copy.
constexpr std::pair<size_t, size_t> JOURNAL_BACKUP{253, 1};
constexpr std::pair<size_t, size_t> JOURNAL_BLOCKS_COPY{268, 68};

// Of the superblock: the seed of the names' hash, and whether names are hashed as unsigned bytes.
constexpr size_t HASH_SEED = 236;
constexpr size_t SUPERBLOCK_FLAGS = 352;
constexpr uint32_t UNSIGNED_HASH = 0x2;

namespace index_root {
constexpr Field<uint32_t> RESERVED{24};
constexpr Field<uint8_t> HASH_VERSION{28};
constexpr Field<uint8_t> INFO_LENGTH{29};
constexpr Field<uint8_t> LEVELS{30};
constexpr Field<uint8_t> FLAGS{31};
constexpr Field<uint16_t> LIMIT{32};
constexpr Field<uint16_t> COUNT{34};
} // namespace index_root

bool is_known_type(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_FIFO:
    case MODE_CHARACTER_DEVICE:
    case MODE_DIRECTORY:
    case MODE_BLOCK_DEVICE:
    case MODE_REGULAR:
    case MODE_SYMLINK:
    case MODE_SOCKET: return true;
    default: return false;
    }
}

} // namespace

Result<void> Checker::scan_inode(InodeNumber number) {
    Inode inode = TRY(volume_.inode(number));
    if (number == RESIZE_INODE && TRY(has_feature(superblock::COMPATIBLE_RESIZE_INODE)))
        return scan_resize_inode(inode);
    if (is_reserved(number) && number != BAD_BLOCKS_INODE) {
        // The other reserved inodes are unused on a volume without a journal, and their records empty.
        live_.add(number);
        if (number == JOURNAL_INODE && has_journal_)
            return scan_journal(inode);
        const base::Bytes record = TRY(volume_.cache_.read_at(TRY(volume_.inode_location(number)), CLASSIC_INODE_SIZE));
        if (std::ranges::any_of(record, [](uint8_t byte) { return byte != 0; }) &&
            fixable(findings::ext2::RESERVED_NOT_EMPTY, number))
            TRY(clear_inode(number, false));
        return {};
    }
    if (number == BAD_BLOCKS_INODE) {
        live_.add(number);
        ++report_.inodes;
        if (inode.mode != 0 || inode.links != 0 || inode.flags != 0 || inode.deletion_time != 0 ||
            inode.attribute_block != 0 || inode.uid != 0 || inode.gid != 0 || !TRY(is_sound_bad_blocks_list(inode))) {
            if (fixable(findings::ext2::BAD_BLOCKS_LIST, number))
                TRY(clear_inode(number, false));
            return {};
        }
        return claim_reserved_blocks(number, inode);
    }

    if (number == ROOT_INODE && !inode.is_directory()) {
        if (!TRY(starts_like_directory(number, inode.pointers[0])))
            return root_is_lost();
        const bool mended = fixable(findings::ext2::ROOT_NOT_DIRECTORY, number, inode.mode);
        inode.mode = MODE_DIRECTORY | (is_known_type(inode.mode) ? inode.mode & ~MODE_TYPE : 0755);
        if (mended)
            TRY(write_inode(number, inode));
    }

    // An inode that was never released keeps its blocks, and gets a name again if it has none.
    const bool kept = inode.deletion_time == 0 && is_known_type(inode.mode) && TRY(is_marked_used(number));
    if (inode.links == 0 && !kept && number != ROOT_INODE)
        return check_free_inode(number, inode);
    // A directory whose type was lost is known by its first block.
    if (!is_known_type(inode.mode) && TRY(starts_like_directory(number, inode.pointers[0]))) {
        const bool mended = fixable(findings::ext2::LOST_DIRECTORY_TYPE, number, inode.mode);
        inode.mode = MODE_DIRECTORY | (inode.mode & ~MODE_TYPE);
        if (mended)
            TRY(write_inode(number, inode));
    }
    if (!is_known_type(inode.mode)) {
        if (number == ROOT_INODE)
            return root_is_lost();
        if (fixable(findings::ext2::UNKNOWN_TYPE, number, inode.mode))
            TRY(clear_inode(number));
        return {};
    }
    if (TRY(is_really_directory(number, inode))) {
        const bool mended = fixable(findings::ext2::LOST_DIRECTORY_TYPE, number, inode.mode);
        inode.mode = MODE_DIRECTORY | (inode.mode & ~MODE_TYPE);
        if (mended)
            TRY(write_inode(number, inode));
    }
    if (number == ROOT_INODE && !inode.is_directory())
        return root_is_lost();
    if (inode.is_symlink() && !TRY(is_sound_link(inode))) {
        if (fixable(findings::ext2::BROKEN_LINK, number))
            TRY(clear_inode(number));
        return {};
    }

    live_.add(number);
    ++report_.inodes;
    modes_[number] = inode.mode;
    if (inode.is_directory()) {
        ++directories_per_group_[geometry_.group_of(number)];
        directories_.add(number);
    }

    bool changed = false;
    if (inode.deletion_time != 0 && !cut_short_.contains(number) &&
        fixable(findings::ext2::LIVE_WITH_DELETION_TIME, number)) {
        inode.deletion_time = 0;
        changed = true;
    }
    changed |= TRY(check_flags(number, inode));
    if (changed)
        TRY(write_inode(number, inode));
    TRY(check_unused_fields(number));
    TRY(check_inode_attributes(number));

    TreeWalk walk{number, true};
    if (inode.is_directory())
        walk.index_limit = MAX_DIRECTORY_BYTES / geometry_.block_size + 1;
    TRY(walk_blocks(inode, walk));
    if (walk.bad_pointers != 0) {
        report_.problems += walk.bad_pointers;
        say(findings::ext2::BAD_POINTERS, number, walk.bad_pointers);
        report_.fixes += repair_ ? walk.bad_pointers : 0;
    }
    if (walk.beyond_limit != 0) {
        report_.problems += walk.beyond_limit;
        say(findings::ext2::DIRECTORY_TOO_LARGE, number, walk.beyond_limit);
        report_.fixes += repair_ ? walk.beyond_limit : 0;
    }
    if (repair_ && walk.bad_pointers + walk.beyond_limit + walk.detached != 0)
        TRY(write_inode(number, inode));
    TRY(check_sizes(number, inode, walk));
    has_large_file_ |= inode.is_regular() && inode.size > LARGEST_SMALL_FILE;
    return {};
}

// The list is the first inode scanned, so whatever it names it claims before any file: a list that names a block
// outside the volume, one of the volume's own structures, or a block twice (as listed block or as its own indirect
// block) is damaged, and taken whole it would take from the files what they hold.
Result<bool> Checker::is_sound_bad_blocks_list(const Inode& inode) {
    std::set<BlockNumber> named;
    const auto sound = [&](this const auto& self, BlockNumber block, size_t levels) -> Result<bool> {
        if (block == 0)
            return true;
        if (!is_inside(block) || used_blocks_.has(block) || !named.insert(block).second)
            return false;
        if (levels == 0)
            return true;
        for (const BlockNumber child : TRY(volume_.read_pointers(block))) {
            if (!TRY(self(child, levels - 1)))
                return false;
        }
        return true;
    };
    for (size_t pointer = 0; pointer < inode.pointers.size(); ++pointer) {
        if (!TRY(sound(inode.pointers[pointer], levels_below(pointer))))
            return false;
    }
    return true;
}

Result<void> Checker::claim_reserved_blocks(InodeNumber number, Inode& inode) {
    TreeWalk walk{number, true};
    TRY(walk_blocks(inode, walk));
    // Pointers let go of are cleared in the record too, as for any inode.
    const bool cleared = walk.bad_pointers != 0 && fixable(findings::ext2::BAD_POINTERS, number, walk.bad_pointers);
    if (cleared || (repair_ && walk.detached != 0))
        TRY(write_inode(number, inode));
    return check_sizes(number, inode, walk);
}

Result<void> Checker::scan_journal(Inode& inode) {
    ++report_.inodes;
    if (!journal_misnamed_ && TRY(is_sound_journal(inode))) {
        // Other systems read it as a regular file: its flags and unused fields are held to the same rules.
        if (TRY(check_flags(JOURNAL_INODE, inode)))
            TRY(write_inode(JOURNAL_INODE, inode));
        TRY(check_unused_fields(JOURNAL_INODE));
        TRY(check_journal_superblock(inode));
        return claim_reserved_blocks(JOURNAL_INODE, inode);
    }

    // A journal that cannot be read is of no use to anyone: it goes, and with it the volume's claim to have one.
    has_journal_ = false;
    if (!fixable(findings::ext2::BAD_JOURNAL, JOURNAL_INODE))
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        std::ranges::fill(
            TRY(volume_.cache_.modify_at(TRY(volume_.inode_location(JOURNAL_INODE)), geometry_.inode_size)), 0);
        const base::MutableBytes superblock = TRY(volume_.modify_superblock());
        superblock::COMPATIBLE_FEATURES.set(superblock,
                                            superblock::COMPATIBLE_FEATURES.get(superblock) & ~COMPATIBLE_JOURNAL);
        std::ranges::fill(superblock.subspan(JOURNAL_FIELDS.first, JOURNAL_FIELDS.second), 0);
        std::ranges::fill(superblock.subspan(JOURNAL_BACKUP.first, JOURNAL_BACKUP.second), 0);
        std::ranges::fill(superblock.subspan(JOURNAL_BLOCKS_COPY.first, JOURNAL_BLOCKS_COPY.second), 0);
        return {};
    }));
    volume_.geometry_.compatible_features &= ~COMPATIBLE_JOURNAL;
    return {};
}

// A journal inside its volume has one user. One that claims more has the fields of the second version damaged (or
// never written, by a writer of the first), and they go, as e2fsck clears them; the journal stays. Features that no
// writer here knows would change how the journal must be replayed: like e2fsck, the repair stops there.
Result<void> Checker::check_journal_superblock(const Inode& inode) {
    const BlockNumber block = TRY(volume_.map_block(inode, 0));
    const std::vector<uint8_t> first = TRY(read_block(block));
    const auto be32 = [&](size_t offset) { return std::byteswap(le32(first, offset)); };
    if (be32(JOURNAL_KIND) != JOURNAL_VERSION_2)
        return {};
    if (const uint32_t unknown = be32(JOURNAL_INCOMPATIBLE) & ~KNOWN_JOURNAL_INCOMPATIBLE)
        problem(findings::ext2::JOURNAL_UNKNOWN_FEATURES, JOURNAL_INODE, unknown);
    if (const uint32_t unknown = be32(JOURNAL_READ_ONLY))
        problem(findings::ext2::JOURNAL_UNKNOWN_FEATURES, JOURNAL_INODE, unknown);
    if (be32(JOURNAL_USERS) <= 1 || !fixable(findings::ext2::JOURNAL_USERS_DAMAGED, JOURNAL_INODE, be32(JOURNAL_USERS)))
        return {};
    std::vector<uint8_t> mended = first;
    std::ranges::fill(std::span{mended}.subspan(JOURNAL_VERSION_1_BYTES), 0);
    return write_block(block, mended);
}

// A file of whole blocks without holes, that starts with a journal superblock of this volume's block size.
Result<bool> Checker::is_sound_journal(const Inode& inode) {
    const uint64_t blocks = inode.size / geometry_.block_size;
    if (!inode.is_regular() || inode.links == 0 || inode.deletion_time != 0 || inode.size % geometry_.block_size != 0 ||
        blocks < MIN_JOURNAL_BLOCKS || blocks > geometry_.blocks_count)
        return false;
    for (uint64_t index = 0; index < blocks; ++index) {
        const auto block = volume_.map_block(inode, index);
        if (!block || !is_inside(*block))
            return false;
    }
    const std::vector<uint8_t> first = TRY(read_block(TRY(volume_.map_block(inode, 0))));
    const auto be32 = [&](size_t offset) { return std::byteswap(le32(first, offset)); };
    return be32(journal::MAGIC) == journal::MAGIC_VALUE && (be32(4) == 3 || be32(4) == 4) &&
           be32(12) == geometry_.block_size && be32(16) <= blocks && be32(16) >= MIN_JOURNAL_BLOCKS;
}

Result<bool> Checker::is_marked_used(InodeNumber number) {
    const Group group = TRY(volume_.group(geometry_.group_of(number)));
    return test_bit(TRY(volume_.cache_.read(group.inode_bitmap)), (number - 1) % geometry_.inodes_per_group);
}

Result<bool> Checker::is_really_directory(InodeNumber number, const Inode& inode) {
    if (inode.owns_blocks(geometry_) || inode.is_symlink())
        return false;
    return starts_like_directory(number, inode.pointers[0]);
}

Result<bool> Checker::starts_like_directory(InodeNumber number, BlockNumber block) {
    if (!is_inside(block))
        return false;
    const base::Bytes bytes = TRY(volume_.cache_.read(block));
    const auto dot = Record::parse(bytes);
    if (!dot || dot->inode != number || dot->name != "." || dot->length != DOT_LENGTH)
        return false;
    const auto dot_dot = Record::parse(bytes.subspan(DOT_LENGTH));
    return dot_dot && NAME_LENGTH.get(bytes.subspan(DOT_LENGTH)) == 2 && dot_dot->name == "..";
}

Result<bool> Checker::is_sound_link(const Inode& inode) {
    const auto fills = [&](base::Bytes room) {
        return inode.size > 0 && inode.size < room.size() &&
               std::ranges::find(room, 0) - room.begin() == static_cast<ptrdiff_t>(inode.size);
    };
    // A target that fits in the pointers is kept there.
    const base::Bytes pointers{reinterpret_cast<const uint8_t*>(inode.pointers.data()), sizeof inode.pointers};
    if (inode.size < pointers.size())
        return !inode.owns_blocks(geometry_) && fills(pointers);
    if (!inode.owns_blocks(geometry_) || !is_inside(inode.pointers[0]) ||
        std::ranges::any_of(std::span{inode.pointers}.subspan(1), std::identity{}))
        return false;
    return fills(TRY(volume_.cache_.read(inode.pointers[0])));
}

Result<void> Checker::root_is_lost() {
    root_lost_ = true;
    live_.add(ROOT_INODE);
    directories_.add(ROOT_INODE);
    modes_[ROOT_INODE] = ROOT_MODE;
    ++directories_per_group_[0];
    report_.fixes += repair_;
    problem(findings::ext2::ROOT_LOST, ROOT_INODE);
    return {};
}

Result<void> Checker::rebuild_root() {
    if (!root_lost_ || !repair_)
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        const BlockNumber block = TRY(volume_.alloc_bit(Bitmap::Blocks, 0));
        used_blocks_.add(block);
        write_dots(TRY(volume_.cache_.claim(block)), ROOT_INODE, ROOT_INODE);

        const uint32_t time = volume_.clock_();
        Inode root{.mode = ROOT_MODE, .size = geometry_.block_size, .links = 2};
        root.access_time = root.change_time = root.modification_time = time;
        root.sectors = geometry_.sectors_per_block();
        root.pointers[0] = block;
        return volume_.write_new_inode(ROOT_INODE, root);
    }));
    root_lost_ = false;
    return {};
}

Result<void> Checker::check_free_inode(InodeNumber number, Inode& inode) {
    const bool orphan_link = inode.deletion_time != 0 && inode.deletion_time <= geometry_.inodes_count;
    if (inode.mode != 0 && inode.deletion_time == 0) {
        if (fixable(findings::ext2::FREE_WITHOUT_DELETION_TIME, number)) {
            inode.deletion_time = now();
            TRY(write_inode(number, inode));
        }
    } else if (orphan_link && fixable(findings::ext2::ON_BROKEN_ORPHAN_LIST, number)) {
        inode.deletion_time = now();
        TRY(write_inode(number, inode));
    }
    return {};
}

Result<bool> Checker::check_flags(InodeNumber number, Inode& inode) {
    const uint32_t before = inode.flags;
    if (inode.flags & Inode::FLAG_HASHED_INDEX && !TRY(has_sound_index(inode)))
        inode.flags &= ~Inode::FLAG_HASHED_INDEX;
    inode.flags &= ~FOREIGN_FLAGS;
    if (!inode.is_regular() && !inode.is_directory())
        inode.flags &= ~(FLAG_IMMUTABLE | FLAG_APPEND_ONLY);
    if (!TRY(has_feature(COMPATIBLE_IMAGIC_INODES)))
        inode.flags &= ~FLAG_IMAGIC;
    if (inode.flags == before)
        return false;
    return fixable(findings::ext2::BAD_FLAGS, number, before, inode.flags);
}

// The index of a hashed directory: a root after "." and "..", at most one level of nodes below it, and leaves that
// are the directory's other blocks, each named once, in the order of their hashes. Anything else, and the directory
// is read without it.
Result<bool> Checker::has_sound_index(const Inode& inode) {
    if (!inode.is_directory() || !TRY(has_feature(COMPATIBLE_DIRECTORY_INDEX)))
        return false;
    const uint64_t block_size = geometry_.block_size;
    const uint64_t blocks = inode.size / block_size;
    if (!is_inside(inode.pointers[0]) || inode.size % block_size != 0 || blocks < 2 || blocks > geometry_.blocks_count)
        return false;
    // Nor may it have blocks past its size, which the check would add to it.
    const size_t direct_end = std::min<uint64_t>(blocks, DIRECT_POINTERS);
    if (std::ranges::any_of(std::span{inode.pointers}.subspan(direct_end, blocks <= DIRECT_POINTERS
                                                                              ? inode.pointers.size() - direct_end
                                                                              : DIRECT_POINTERS - direct_end),
                            std::identity{}))
        return false;

    using namespace index_root;
    const std::vector<uint8_t> root = TRY(read_block(inode.pointers[0]));
    const uint16_t limit = LIMIT.get(root);
    const auto dot = Record::parse(root);
    const auto dot_dot = Record::parse(std::span{root}.subspan(DOT_LENGTH));
    if (!dot || dot->length != DOT_LENGTH || !dot_dot || dot_dot->length != block_size - DOT_LENGTH ||
        RESERVED.get(root) != 0 || HASH_VERSION.get(root) > 5 || INFO_LENGTH.get(root) != 8 || LEVELS.get(root) > 1 ||
        FLAGS.get(root) != 0 || limit != (block_size - 32) / 8 || COUNT.get(root) < 1 || COUNT.get(root) > limit)
        return false;

    std::vector<bool> named(blocks, false);
    named[0] = true;
    std::set<BlockNumber> places;
    // Each leaf with the range of hashes that its names must lie in.
    struct Leaf {
        BlockNumber block;
        uint32_t low;
        uint32_t high;
    };
    std::vector<Leaf> nodes;
    std::vector<Leaf> leaves;
    // The entries of a node, from their limit and count on: the first names only a block, the others a hash too.
    const auto take = [&](base::Bytes node, size_t at, Leaf range, std::vector<Leaf>& below) -> Result<bool> {
        const uint16_t count = le16(node, at + 2);
        if (count < 1 || count > le16(node, at) || at + 8 * uint64_t{count} > node.size())
            return false;
        for (uint16_t entry = 0; entry < count; ++entry) {
            const size_t place = at + 8 * entry;
            const uint32_t low = entry == 0 ? range.low : le32(node, place) & ~1u;
            const uint32_t high = entry + 1 < count ? le32(node, place + 8) & ~1u : range.high;
            const uint32_t index = le32(node, place + 4);
            if (low < range.low || low > high || index >= blocks || named[index])
                return false;
            named[index] = true;
            // A block that something else claims first does not stay this directory's as it is.
            const auto mapped = volume_.map_block(inode, index);
            if (!mapped || !is_inside(*mapped) || used_blocks_.has(*mapped) || !places.insert(*mapped).second)
                return false;
            below.push_back({*mapped, low, high});
        }
        return true;
    };

    if (!TRY(take(root, LIMIT.offset, {0, 0, UINT32_MAX}, LEVELS.get(root) == 1 ? nodes : leaves)))
        return false;
    for (const Leaf& node : nodes) {
        const std::vector<uint8_t> bytes = TRY(read_block(node.block));
        const auto empty = Record::parse(bytes);
        if (!empty || empty->inode != 0 || empty->length != block_size || le16(bytes, 8) != (block_size - 8) / 8 ||
            !TRY(take(bytes, 8, node, leaves)))
            return false;
    }
    if (!std::ranges::all_of(named, std::identity{}))
        return false;

    const base::Bytes superblock = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
    std::array<uint32_t, 4> seed;
    for (size_t word = 0; word < seed.size(); ++word)
        seed[word] = le32(superblock, HASH_SEED + 4 * word);
    const uint8_t version = HASH_VERSION.get(root);
    const auto kind = NameHash{static_cast<uint8_t>(version % 3)};
    const bool unsigned_bytes = version >= 3 || (le32(superblock, SUPERBLOCK_FLAGS) & UNSIGNED_HASH);
    for (const Leaf& leaf : leaves) {
        const std::vector<uint8_t> bytes = TRY(read_block(leaf.block));
        if (!chains_to_end(bytes))
            return false;
        for (size_t at = 0; at < bytes.size(); at += Record::parse(std::span{bytes}.subspan(at))->length) {
            const Record record = *Record::parse(std::span{bytes}.subspan(at));
            if (record.inode == 0 || record.name.empty())
                continue;
            const uint32_t hash = name_hash(kind, record.name, seed, unsigned_bytes);
            if (hash < leaf.low || hash > leaf.high)
                return false;
        }
    }
    return true;
}

Result<void> Checker::check_unused_fields(InodeNumber number) {
    const uint64_t position = TRY(volume_.inode_location(number));
    const base::Bytes record = TRY(volume_.cache_.read_at(position, geometry_.inode_size));
    const bool stray_high = !made_by_hurd_ && ATTRIBUTE_BLOCK_HIGH.get(record) != 0;
    const bool stray = FRAGMENT_ADDRESS.get(record) != 0 || BLOCKS_HIGH.get(record) != 0 || stray_high;
    const size_t room = geometry_.inode_size - CLASSIC_INODE_SIZE;
    const uint16_t extra = room > 0 ? Inode::EXTRA_SIZE.get(record) : 0;
    const bool bad_extra = extra % 4 != 0 || extra > room;
    const size_t mended_extra = bad_extra ? std::min<size_t>(Inode::EXTRA_SIZE_VALUE, room) : extra;
    const auto far_times = [&](base::MutableBytes bytes) {
        bool found = false;
        for (const auto& [seconds, high] : EXTRA_TIMES) {
            if (CLASSIC_INODE_SIZE + mended_extra < high.offset + 4)
                continue;
            // The seconds are negative and the epoch bits large: a time before 1970 that was stored badly.
            const bool far = seconds.get(bytes) >> 31 && (high.get(bytes) & EPOCH_BITS) == EPOCH_BITS;
            if (far)
                high.set(bytes, high.get(bytes) & ~EPOCH_BITS);
            found |= far;
        }
        return found;
    };
    std::vector<uint8_t> copy{std::from_range, record};
    const bool far = far_times(copy);
    if (!stray && !bad_extra && !far)
        return {};
    if (!fixable(findings::ext2::UNUSED_FIELDS, number))
        return {};

    return volume_.transact([&]() -> Result<void> {
        const base::MutableBytes bytes = TRY(volume_.cache_.modify_at(position, geometry_.inode_size));
        FRAGMENT_ADDRESS.set(bytes, 0);
        BLOCKS_HIGH.set(bytes, 0);
        if (stray_high)
            ATTRIBUTE_BLOCK_HIGH.set(bytes, 0);
        if (bad_extra)
            Inode::EXTRA_SIZE.set(bytes, mended_extra);
        far_times(bytes);
        return {};
    });
}

uint64_t Checker::largest_size(const Inode& inode) const {
    return volume_.max_size(inode);
}

Result<void> Checker::check_sizes(InodeNumber number, Inode& inode, const TreeWalk& walk) {
    bool changed = false;
    const uint64_t expected = (walk.blocks + (inode.attribute_block != 0)) * geometry_.sectors_per_block();
    if (inode.sectors != expected && fixable(findings::ext2::WRONG_SECTORS, number, inode.sectors, expected)) {
        inode.sectors = expected;
        changed = true;
    }

    const uint64_t block_size = geometry_.block_size;
    if (inode.is_directory()) {
        const uint64_t wanted = (walk.last.value_or(0) + 1) * block_size;
        if (inode.size != wanted && fixable(findings::ext2::WRONG_SIZE, number, inode.size, wanted)) {
            inode.size = wanted;
            changed = true;
        }
        if (walk.data < walk.last.value_or(0) + 1)
            holes_.push_back(number);

    } else if (!inode.owns_blocks(geometry_) && !inode.is_symlink()) {
        if (inode.size != 0 && fixable(findings::ext2::WRONG_SIZE, number, inode.size, 0)) {
            inode.size = 0;
            changed = true;
        }
    } else if (inode.is_regular() && !cut_short_.contains(number) &&
               ((walk.last && inode.size < *walk.last * block_size) || inode.size > largest_size(inode))) {
        const uint64_t wanted = walk.last ? (*walk.last + 1) * block_size : 0;
        if (fixable(findings::ext2::WRONG_SIZE, number, inode.size, wanted)) {
            inode.size = wanted;
            changed = true;
        }
    }
    if (!inode.is_regular())
        TRY(clear_size_high(number));
    return changed ? write_inode(number, inode) : Result<void>{};
}

Result<void> Checker::clear_size_high(InodeNumber number) {
    const uint64_t position = TRY(volume_.inode_location(number));
    const uint32_t high = DIRECTORY_SIZE_HIGH.get(TRY(volume_.cache_.read_at(position, CLASSIC_INODE_SIZE)));
    if (high == 0 || !fixable(findings::ext2::SIZE_HIGH, number, high))
        return {};
    return volume_.transact([&]() -> Result<void> {
        DIRECTORY_SIZE_HIGH.set(TRY(volume_.cache_.modify_at(position, CLASSIC_INODE_SIZE)), 0);
        return {};
    });
}

Result<void> Checker::walk_blocks(Inode& inode, TreeWalk& walk) {
    const size_t pointer_count = inode.owns_blocks(geometry_) ? inode.pointers.size() : 0;
    uint64_t first_index = 0;
    for (size_t pointer = 0; pointer < pointer_count; ++pointer) {
        if (TRY(check_tree(inode.pointers[pointer], levels_below(pointer), first_index, {0, pointer}, walk)))
            inode.pointers[pointer] = 0;
        first_index += covered(levels_below(pointer));
    }
    if (inode.attribute_block != 0 && !TRY(claim_attributes(inode.attribute_block, walk))) {
        ++walk.bad_pointers;
        if (walk.first_claims && repair_)
            inode.attribute_block = 0;
    }
    return {};
}

Result<bool> Checker::check_tree(BlockNumber block, size_t levels, uint64_t first_index, Slot slot, TreeWalk& walk) {
    if (block == 0)
        return false;
    if (!is_inside(block)) {
        ++walk.bad_pointers;
        return walk.first_claims && repair_;
    }
    if (first_index >= walk.index_limit) {
        walk.beyond_limit += walk.first_claims;
        return walk.first_claims && repair_;
    }

    if (levels > 0 && !TRY(reads_as_pointers(block))) {
        // Another's data or damage: what its bytes would lead to is no part of this inode, and claiming it would take
        // blocks from the files that hold them.
        problem(findings::ext2::NOT_POINTERS, walk.owner, block);
        report_.fixes += repair_;
        walk.detached += repair_;
        return repair_;
    }

    bool copied = false; // An indirect block that the owner is to get a copy of, which is not written here.
    if (walk.first_claims && !used_blocks_.add(block)) {
        problem(findings::ext2::SHARED_BLOCK, block, walk.owner);
        if (levels > 0 && metadata_.has(block)) {
            // The bytes of a bitmap or an inode table are no pointers of this inode's: it lets go of them.
            report_.fixes += repair_;
            walk.detached += repair_;
            return repair_;
        }
        // An indirect block that another inode claimed is copied too, and what it leads to is claimed as the owner's:
        // letting go of it would lose every block below it, which the earlier claim, often the damaged one, may not
        // even use as pointers.
        shared_.push_back({walk.owner, slot.holder, slot.entry, block, levels > 0});
        copied = levels > 0;
    } else if (!walk.first_claims) {
        used_blocks_.add(block);
    }

    ++walk.blocks;
    walk.data += levels == 0;
    if (levels == 0) {
        walk.last = std::max(walk.last.value_or(0), first_index);
        return false;
    }
    if (!walk.entered.insert(block).second)
        return false;

    std::vector<BlockNumber> children = TRY(volume_.read_pointers(block));
    bool cleared = false;
    for (size_t entry = 0; entry < children.size(); ++entry) {
        if (TRY(check_tree(children[entry], levels - 1, first_index + entry * covered(levels - 1), {block, entry},
                           walk))) {
            children[entry] = 0;
            cleared = true;
            // The block is another's: the pointer is cleared in the owner's copy.
            if (copied)
                shared_.push_back({walk.owner, block, entry, 0});
        }
    }
    if (cleared && !copied)
        TRY(write_block(block, {reinterpret_cast<const uint8_t*>(children.data()), geometry_.block_size}));
    return false;
}

// Whether an indirect block holds more entries that can be blocks of this volume than entries that cannot: one
// damaged entry leaves the others standing, but a block of names, counts or text as pointers is mostly out of range.
Result<bool> Checker::reads_as_pointers(BlockNumber block) {
    size_t possible = 0;
    size_t impossible = 0;
    for (const BlockNumber entry : TRY(volume_.read_pointers(block))) {
        if (entry != 0)
            ++(is_inside(entry) ? possible : impossible);
    }
    return impossible <= possible;
}

Result<bool> Checker::claim_attributes(BlockNumber block, TreeWalk& walk) {
    if (!is_inside(block))
        return false;
    if (!walk.first_claims) {
        used_blocks_.add(block);
        ++walk.blocks;
        return true;
    }
    if (const auto known = attribute_references_.find(block); known != attribute_references_.end()) {
        ++known->second;
        return true;
    }

    const base::Bytes header = TRY(volume_.cache_.read(block));
    if (attribute_block::MAGIC.get(header) != attribute_block::MAGIC_VALUE || ATTRIBUTE_BLOCKS.get(header) != 1 ||
        !has_sound_attributes(header, ATTRIBUTE_BLOCK_HEADER, true) || !used_blocks_.add(block))
        return false;
    attribute_references_[block] = 1;
    return true;
}

// Entries that follow each other from `first` on to a zero word, each with its name and a value that lies after the
// entries without meeting another, and the hash that its name and value give. The name may be empty: the entry's
// index alone names the attribute, as it does for every access list. In a block the entries end in a zero word and
// carry their hash; in an inode they may also end with its room, and a hash of 0 stands for none.
bool Checker::has_sound_attributes(base::Bytes bytes, size_t first, bool in_block) const {
    constexpr size_t ENTRY_HEADER = 16;
    std::vector<std::pair<size_t, size_t>> values;
    size_t at = first;
    while (at + 4 <= bytes.size() && le32(bytes, at) != 0) {
        if (at + ENTRY_HEADER > bytes.size())
            return false;
        const size_t name_length = bytes[at];
        const size_t value_offset = le16(bytes, at + 2);
        const uint32_t value_inode = le32(bytes, at + 4);
        const size_t value_size = le32(bytes, at + 8);
        const size_t next = at + base::align_up(ENTRY_HEADER + name_length, 4);
        if (bytes[at + 1] == 0 || next > bytes.size() || value_inode != 0 || value_size > bytes.size() ||
            value_offset % 4 != 0 || value_offset + value_size > bytes.size())
            return false;

        uint32_t hash = 0;
        for (size_t index = 0; index < name_length; ++index)
            hash = (hash << 5) ^ (hash >> 27) ^
                   static_cast<uint32_t>(static_cast<int8_t>(bytes[at + ENTRY_HEADER + index]));
        for (size_t word = 0; word < base::div_ceil(value_size, 4); ++word) {
            if (value_offset + 4 * word + 4 > bytes.size())
                return false;
            hash = (hash << 16) ^ (hash >> 16) ^ le32(bytes, value_offset + 4 * word);
        }
        if (le32(bytes, at + 12) != hash && (in_block || le32(bytes, at + 12) != 0))
            return false;
        if (value_size != 0)
            values.emplace_back(value_offset, base::align_up(value_size, 4));
        at = next;
    }
    if (at + 4 > bytes.size() && (in_block || at != bytes.size()))
        return false;
    std::ranges::sort(values);
    size_t end = std::min(at + 4, bytes.size());
    for (const auto& [offset, size] : values) {
        if (offset < end)
            return false;
        end = offset + size;
    }
    return true;
}

// A file of 2 GiB or more needs the large-file feature, which other systems read its size by; a volume whose files
// show the bit to be lost gets it back. Revision 0 has no features, so such a volume becomes revision 1 first, with
// the first inode and inode size that revision 0 implies, as e2fsck makes it: the file keeps its size.
Result<void> Checker::check_large_file_feature() {
    using namespace superblock;
    if (!has_large_file_ || (!revision_0_ && (geometry_.read_only_features & READ_ONLY_LARGE_FILE)) ||
        !fixable(findings::ext2::LARGE_FILE_FEATURE_LOST))
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        const base::MutableBytes stored = TRY(volume_.modify_superblock());
        if (revision_0_) {
            REVISION.set(stored, 1);
            FIRST_INODE.set(stored, CLASSIC_FIRST_INODE);
            INODE_SIZE.set(stored, CLASSIC_INODE_SIZE);
            COMPATIBLE_FEATURES.set(stored, 0);
            INCOMPATIBLE_FEATURES.set(stored, 0);
            READ_ONLY_FEATURES.set(stored, 0);
        }
        READ_ONLY_FEATURES.set(stored, READ_ONLY_FEATURES.get(stored) | READ_ONLY_LARGE_FILE);
        return {};
    }));
    if (revision_0_)
        volume_.geometry_.read_only_features = 0;
    revision_0_ = false;
    volume_.geometry_.read_only_features |= READ_ONLY_LARGE_FILE;
    return {};
}

// Attributes kept in an inode lie after its extra fields: a magic word, then entries whose values lie in the same
// room, counted from the first entry. Damaged ones are let go of, as a damaged block of them is.
Result<void> Checker::check_inode_attributes(InodeNumber number) {
    constexpr uint32_t IN_INODE_MAGIC = 0xEA020000;
    if (geometry_.inode_size <= CLASSIC_INODE_SIZE)
        return {};
    const uint64_t position = TRY(volume_.inode_location(number));
    const base::Bytes record = TRY(volume_.cache_.read_at(position, geometry_.inode_size));
    const size_t start = CLASSIC_INODE_SIZE + Inode::EXTRA_SIZE.get(record);
    if (start % 4 != 0 || start + 4 > record.size() || le32(record, start) != IN_INODE_MAGIC ||
        has_sound_attributes(record.subspan(start + 4), 0, false) ||
        !fixable(findings::ext2::BAD_INODE_ATTRIBUTES, number))
        return {};
    return volume_.transact([&]() -> Result<void> {
        std::ranges::fill(TRY(volume_.cache_.modify_at(position, geometry_.inode_size)).subspan(start), 0);
        return {};
    });
}

Result<void> Checker::check_attribute_references() {
    // Blocks of attributes that are kept are the attribute feature's; a volume that lost its bit gets it back.
    if (!attribute_references_.empty() && !revision_0_ && !TRY(has_feature(COMPATIBLE_ATTRIBUTES)) &&
        fixable(findings::ext2::ATTRIBUTES_WITHOUT_FEATURE)) {
        TRY(volume_.transact([&]() -> Result<void> {
            const base::MutableBytes stored = TRY(volume_.modify_superblock());
            superblock::COMPATIBLE_FEATURES.set(stored,
                                                superblock::COMPATIBLE_FEATURES.get(stored) | COMPATIBLE_ATTRIBUTES);
            return {};
        }));
        volume_.geometry_.compatible_features |= COMPATIBLE_ATTRIBUTES;
    }
    for (const auto& [block, references] : attribute_references_) {
        const uint32_t stored = attribute_block::REFERENCES.get(TRY(volume_.cache_.read(block)));
        if (stored == references || !fixable(findings::ext2::ATTRIBUTE_REFERENCES, block, stored, references))
            continue;
        TRY(volume_.transact([&]() -> Result<void> {
            attribute_block::REFERENCES.set(TRY(volume_.cache_.modify(block)), references);
            return {};
        }));
    }
    return {};
}

} // namespace fs::ext2
