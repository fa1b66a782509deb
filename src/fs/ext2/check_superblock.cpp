// The first pass: the superblock against its copy, the group descriptors, and the blocks that the volume's own
// structures take.
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {

Result<void> Checker::check_superblock() {
    if (!volume_.superblock_copy_) {
        // Without a copy to take, what the rest of the volume bears out is taken where it can be; any other
        // impossible primary is left as it is.
        TRY(mend_superblock_from_volume());
        const base::Bytes mended = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
        if (const auto flaw = flaw_of(mended, geometry_))
            problem(findings::ext2::BAD_SUPERBLOCK, *flaw);
        return {};
    }

    const uint64_t copy = *volume_.superblock_copy_;
    if (!fixable(findings::ext2::SUPERBLOCK_FROM_COPY, copy / geometry_.block_size))
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        const std::vector<uint8_t> bytes{std::from_range, TRY(volume_.cache_.read_at(copy, superblock::SIZE))};
        const base::MutableBytes stored = TRY(volume_.modify_superblock());
        base::copy(stored, bytes);
        superblock::GROUP_OF_COPY.set(stored, 0);
        return {};
    }));
    volume_.superblock_copy_ = std::nullopt;
    return {};
}

// The number of inodes is that of the groups' tables, and the first inode for files is the classic one wherever the
// stored one is impossible or the root names an inode below it: revision 0 fixes it there, and every formatter of
// these volumes puts it there.
Result<void> Checker::mend_superblock_from_volume() {
    using namespace superblock;
    const base::Bytes primary = TRY(volume_.cache_.read_at(POSITION, SIZE));
    // The mount takes the count's share where group 0 bears it out rather than the stored number.
    const uint32_t per_group = geometry_.inodes_per_group;
    const uint32_t stored_per_group = INODES_PER_GROUP.get(primary);
    if (stored_per_group != per_group &&
        fixable(findings::ext2::INODES_PER_GROUP_FROM_COUNT, stored_per_group, per_group))
        TRY(volume_.transact([&]() -> Result<void> {
            INODES_PER_GROUP.set(TRY(volume_.modify_superblock()), per_group);
            return {};
        }));

    const uint32_t inodes = geometry_.inodes_count; // that of the groups, as the mount takes it
    const uint32_t stored_inodes = INODES_COUNT.get(primary);
    if (stored_inodes != inodes && fixable(findings::ext2::INODE_COUNT_FROM_GROUPS, stored_inodes, inodes))
        TRY(volume_.transact([&]() -> Result<void> {
            INODES_COUNT.set(TRY(volume_.modify_superblock()), inodes);
            return {};
        }));

    if (const uint16_t size = DESCRIPTOR_SIZE.get(primary);
        !descriptor_size_is_possible(size) && fixable(findings::ext2::DESCRIPTOR_SIZE_CLEARED, size))
        TRY(volume_.transact([&]() -> Result<void> {
            DESCRIPTOR_SIZE.set(TRY(volume_.modify_superblock()), 0);
            return {};
        }));

    TRY(mend_reserved_descriptors(primary));

    const InodeNumber first = geometry_.first_inode;
    if (REVISION.get(primary) == 0 || first == CLASSIC_FIRST_INODE || CLASSIC_FIRST_INODE > geometry_.inodes_count)
        return {};
    bool below = first < CLASSIC_FIRST_INODE || first > geometry_.inodes_count;
    if (!below) {
        // The first page of the root is enough: "lost+found" and the first files come first.
        if (const auto page = volume_.read_dir_page(ROOT_INODE, 0, ROOT_ENTRIES_LOOKED_AT))
            below = std::ranges::any_of(page->entries, [&](const DirEntry& entry) {
                return entry.inode >= CLASSIC_FIRST_INODE && entry.inode < first && entry.name != "." &&
                       entry.name != "..";
            });
    }
    if (!below || !fixable(findings::ext2::FIRST_INODE_FROM_VOLUME, first, CLASSIC_FIRST_INODE))
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        FIRST_INODE.set(TRY(volume_.modify_superblock()), CLASSIC_FIRST_INODE);
        return {};
    }));
    volume_.geometry_.first_inode = CLASSIC_FIRST_INODE;
    return {};
}

// Other systems leave room after the descriptors for as many reserved descriptor blocks as the count says, on any
// revision; a volume that cannot grow reserves none. With copies of the superblock, they confirm the count. On a
// volume of one group nothing does: a count that reaches into group 0's bitmaps or inode table, while that table holds
// the root, is damaged, and the count that the resize inode lists is taken where it leaves room for them.
Result<void> Checker::mend_reserved_descriptors(base::Bytes primary) {
    using namespace superblock;
    const uint16_t stored = RESERVED_DESCRIPTOR_BLOCKS.get(primary);
    std::optional<uint16_t> wanted;
    if (has_stray_reserved_descriptors(primary))
        wanted = 0;
    else if (stored != 0 && geometry_.group_count == 1)
        wanted = TRY(listed_reserved_descriptors(stored));
    if (!wanted || *wanted == stored)
        return {};
    if (!fixable(findings::ext2::RESERVED_DESCRIPTORS_FROM_VOLUME, stored, *wanted)) {
        // Only in memory, so that the rest can be looked at; the stored count is put back when the check ends.
        looked_reserved_descriptors_ = geometry_.reserved_descriptor_blocks;
        volume_.geometry_.reserved_descriptor_blocks = *wanted;
        return {};
    }
    TRY(volume_.transact([&]() -> Result<void> {
        RESERVED_DESCRIPTOR_BLOCKS.set(TRY(volume_.modify_superblock()), *wanted);
        return {};
    }));
    volume_.geometry_.reserved_descriptor_blocks = *wanted;
    return {};
}

Result<std::optional<uint16_t>> Checker::listed_reserved_descriptors(uint16_t stored) {
    const Group zero = TRY(volume_.group(0));
    const uint64_t start = uint64_t{geometry_.first_data_block} + 1 + geometry_.descriptor_blocks();
    const uint64_t lowest = std::min({zero.block_bitmap, zero.inode_bitmap, zero.inode_table});
    if (lowest < start || lowest - start >= stored || !TRY(table_holds_root(zero.inode_table)))
        return std::nullopt;
    const BlockNumber table = TRY(volume_.inode(RESIZE_INODE)).pointers[DIRECT_POINTERS + 1];
    if (!is_inside(table))
        return std::nullopt;
    // The table lists the reserved blocks in order, from the entry after the descriptors' own.
    const std::vector<BlockNumber> entries = TRY(volume_.read_pointers(table));
    uint64_t listed = 0;
    while (listed < entries.size() &&
           entries[(geometry_.descriptor_blocks() + listed) % entries.size()] == start + listed)
        ++listed;
    return listed <= lowest - start ? std::optional{static_cast<uint16_t>(listed)} : std::nullopt;
}

namespace {

// Directory preallocation, imagic inodes, the journal, attribute blocks, the resize inode, the directory index, copies
// only in the groups that the superblock names, and inode numbers that never change: the compatible features whose
// rules the checker keeps. Of the read-only ones, sparse copies and large files.
constexpr uint32_t KNOWN_COMPATIBLE_FEATURES =
    0x003F | superblock::COMPATIBLE_SPARSE_SUPER2 | superblock::COMPATIBLE_STABLE_INODES;
constexpr uint32_t KNOWN_READ_ONLY_FEATURES = superblock::READ_ONLY_SPARSE_SUPER | superblock::READ_ONLY_LARGE_FILE;

} // namespace

uint32_t unknown_compatible_features(const Geometry& geometry) {
    return geometry.compatible_features & ~KNOWN_COMPATIBLE_FEATURES;
}

uint32_t unknown_read_only_features(const Geometry& geometry) {
    return geometry.read_only_features & ~KNOWN_READ_ONLY_FEATURES;
}

Result<void> Checker::check_features() {
    using namespace superblock;
    const base::Bytes primary = TRY(volume_.cache_.read_at(POSITION, SIZE));
    const bool revision_0 = revision_0_ = REVISION.get(primary) == 0;
    if (revision_0 && (COMPATIBLE_FEATURES.get(primary) | INCOMPATIBLE_FEATURES.get(primary) |
                       READ_ONLY_FEATURES.get(primary)) != 0) {
        if (!fixable(findings::ext2::FEATURES_ON_REVISION_0))
            return {};
        return volume_.transact([&]() -> Result<void> {
            const base::MutableBytes stored = TRY(volume_.modify_superblock());
            COMPATIBLE_FEATURES.set(stored, 0);
            INCOMPATIBLE_FEATURES.set(stored, 0);
            READ_ONLY_FEATURES.set(stored, 0);
            return {};
        });
    }
    return check_sparse_copies();
}

// Without the sparse feature every group holds a copy; where group 1 holds one and group 2 does not, the volume has
// its copies only in the sparse groups, and it is the bit that was lost.
Result<void> Checker::check_sparse_copies() {
    using namespace superblock;
    if (geometry_.sparse_super || geometry_.backup_groups || geometry_.group_count < 3)
        return {};
    const auto holds_copy = [&](uint32_t group) -> Result<bool> {
        const uint64_t position = geometry_.position_of(geometry_.first_block_of(group));
        return MAGIC.get(TRY(volume_.cache_.read_at(position, SIZE))) == MAGIC_VALUE;
    };
    if (!TRY(holds_copy(1)) || TRY(holds_copy(2)) || !fixable(findings::ext2::SPARSE_FEATURE_LOST))
        return {};
    TRY(volume_.transact([&]() -> Result<void> {
        const base::MutableBytes stored = TRY(volume_.modify_superblock());
        READ_ONLY_FEATURES.set(stored, READ_ONLY_FEATURES.get(stored) | READ_ONLY_SPARSE_SUPER);
        return {};
    }));
    volume_.geometry_.sparse_super = true;
    return {};
}

Result<void> Checker::check_journal_fields() {
    const base::Bytes primary = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
    if (has_journal_) {
        // A journal on a device of its own is named by its identity alone, with no inode here; this volume holds
        // nothing of it, and its inode 8 is as unused as on a volume without a journal.
        const uint32_t inode = JOURNAL_INODE_FIELD.get(primary);
        if (inode == 0 &&
            std::ranges::any_of(primary.subspan(JOURNAL_FIELDS.first, JOURNAL_UUID_SIZE), std::identity{})) {
            has_journal_ = false;
            return {};
        }
        journal_misnamed_ = inode != JOURNAL_INODE;
        return {};
    }
    if (std::ranges::none_of(primary.subspan(JOURNAL_FIELDS.first, JOURNAL_FIELDS.second), std::identity{}) ||
        !fixable(findings::ext2::STRAY_JOURNAL))
        return {};
    return volume_.transact([&]() -> Result<void> {
        std::ranges::fill(TRY(volume_.modify_superblock()).subspan(JOURNAL_FIELDS.first, JOURNAL_FIELDS.second), 0);
        return {};
    });
}

bool Checker::is_sound(uint32_t number, const Group& group) const {
    const uint64_t first = geometry_.first_block_of(number);
    const uint64_t end = first + volume_.members(Bitmap::Blocks, number);
    const uint64_t copy_end = first + (has_copy(number) ? copy_blocks() : 0);
    const auto inside = [&](uint64_t block, uint64_t count) { return block >= copy_end && block + count <= end; };
    const uint64_t table_end = uint64_t{group.inode_table} + geometry_.inode_table_blocks();
    const auto outside_table = [&](uint64_t block) { return block < group.inode_table || block >= table_end; };
    return inside(group.block_bitmap, 1) && inside(group.inode_bitmap, 1) &&
           inside(group.inode_table, geometry_.inode_table_blocks()) && group.block_bitmap != group.inode_bitmap &&
           outside_table(group.block_bitmap) && outside_table(group.inode_bitmap);
}

Result<void> Checker::check_descriptors() {
    for (uint32_t number = 0; number < geometry_.group_count; ++number) {
        const Group stored = TRY(volume_.group(number));
        if (is_sound(number, stored))
            continue;

        problem(findings::ext2::BAD_DESCRIPTOR, number);
        std::optional<Group> copy = TRY(backup_descriptor(number));
        const bool from_copy = copy.has_value();
        if (!copy)
            copy = TRY(laid_out(number, stored));
        if (!copy) {
            // Nothing tells where the group's tables lie: the check stops before it changes anything.
            say(findings::UNREPAIRED, Findings::text(findings::ext2::BAD_DESCRIPTOR, number));
            return std::unexpected(Error::Corrupt);
        }

        Group mended = stored;
        mended.block_bitmap = copy->block_bitmap;
        mended.inode_bitmap = copy->inode_bitmap;
        mended.inode_table = copy->inode_table;
        if (!repair_) {
            // Only in memory, so that the rest can be looked at; it is forgotten when the check ends.
            descriptors_patched_ = true;
            TRY(volume_.write_group(number, mended));
            continue;
        }
        TRY(volume_.transact([&] { return volume_.write_group(number, mended); }));
        ++report_.fixes;
        say(from_copy ? findings::ext2::DESCRIPTOR_FROM_COPY : findings::ext2::DESCRIPTOR_FROM_LAYOUT, number);
    }
    return {};
}

// Where a group's bitmaps and inode table lie when the descriptor has lost one of them and there is no copy: next to
// the other two, as every writer of this layout puts them, or else where the layout starts them. In group 0 the
// table must hold the root.
Result<std::optional<Group>> Checker::laid_out(uint32_t number, const Group& stored) {
    const BlockNumber start = geometry_.first_block_of(number) + (has_copy(number) ? copy_blocks() : 0);
    const auto with = [&](BlockNumber block_bitmap, BlockNumber inode_bitmap, BlockNumber inode_table) {
        Group group = stored;
        group.block_bitmap = block_bitmap;
        group.inode_bitmap = inode_bitmap;
        group.inode_table = inode_table;
        return group;
    };
    const Group candidates[] = {
        with(stored.block_bitmap, stored.inode_bitmap, stored.inode_bitmap + 1),
        with(stored.block_bitmap, stored.block_bitmap + 1, stored.inode_table),
        with(stored.inode_bitmap - 1, stored.inode_bitmap, stored.inode_table),
        with(start, start + 1, start + 2),
    };
    for (const Group& candidate : candidates) {
        if (!is_sound(number, candidate))
            continue;
        if (number != 0 || TRY(table_holds_root(candidate.inode_table)))
            return candidate;
    }
    return std::nullopt;
}

Result<bool> Checker::table_holds_root(BlockNumber inode_table) {
    const uint64_t root = uint64_t{ROOT_INODE - 1} * geometry_.inode_size;
    if (!is_inside(inode_table + root / geometry_.block_size))
        return false;
    const std::vector<uint8_t> table = TRY(read_block(inode_table + root / geometry_.block_size));
    const Inode inode = Inode::parse(std::span{table}.subspan(root % geometry_.block_size, geometry_.inode_size));
    return inode.is_directory() && TRY(starts_like_directory(ROOT_INODE, inode.pointers[0]));
}

Result<std::optional<Group>> Checker::backup_descriptor(uint32_t number) {
    uint32_t holder = 1;
    while (holder < geometry_.group_count && !has_copy(holder))
        ++holder;
    if (holder >= geometry_.group_count)
        return std::nullopt;
    const uint64_t position =
        geometry_.position_of(geometry_.first_block_of(holder) + 1) + uint64_t{number} * Group::SIZE;
    const Group copy = Group::parse(TRY(volume_.cache_.read_at(position, Group::SIZE)));
    return is_sound(number, copy) ? std::optional{copy} : std::nullopt;
}

Result<void> Checker::mark_metadata(Marks& marks) {
    const auto mark = [&](uint64_t first, uint64_t count) {
        for (uint64_t block = first; block < std::min<uint64_t>(first + count, geometry_.blocks_count); ++block)
            marks.add(block);
    };

    for (uint32_t number = 0; number < geometry_.group_count; ++number) {
        if (has_copy(number))
            mark(geometry_.first_block_of(number), copy_blocks());

        const Group group = TRY(volume_.group(number));
        mark(group.block_bitmap, 1);
        mark(group.inode_bitmap, 1);
        mark(group.inode_table, geometry_.inode_table_blocks());
    }
    return {};
}

} // namespace fs::ext2
