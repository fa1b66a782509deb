// The last pass: the bitmaps against what is in use, and the free counts of the groups and the volume.
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {
namespace {

// Groups whose bitmaps or inode table are yet to be written, and the inodes at the end of a table not yet written,
// which need a feature that the checker declines. A volume that had the feature keeps the descriptors' checksums,
// which nothing reads without it; they are left as they are.
constexpr Field<uint16_t> DESCRIPTOR_FLAGS{18};
constexpr uint16_t UNINITIALISED = 0x3;
constexpr Field<uint16_t> UNUSED_INODES{28};

} // namespace

Result<void> Checker::recount_blocks() {
    if (!used_blocks_.reset(geometry_.blocks_count))
        return std::unexpected(Error::NoSpace);
    TRY(mark_metadata(used_blocks_));
    for (uint64_t number = 1; number <= geometry_.inodes_count; ++number) {
        if (!live_.has(number) || (is_reserved(number) && !owns_reserved_blocks(number)))
            continue;
        Inode inode = TRY(volume_.inode(number));
        TreeWalk walk{static_cast<InodeNumber>(number), false};
        TRY(walk_blocks(inode, walk));
    }
    return {};
}

Result<void> Checker::check_group(uint32_t number) {
    const Group stored = TRY(volume_.group(number));
    const uint32_t free_blocks = TRY(check_bitmap(Bitmap::Blocks, number, stored.block_bitmap));
    const uint32_t free_inodes = TRY(check_bitmap(Bitmap::Inodes, number, stored.inode_bitmap));
    report_.free_blocks += free_blocks;
    report_.free_inodes += free_inodes;

    Group counted = stored;
    counted.free_blocks = std::min<uint32_t>(free_blocks, UINT16_MAX);
    counted.free_inodes = std::min<uint32_t>(free_inodes, UINT16_MAX);
    counted.used_directories = directories_per_group_[number];
    const base::Bytes record = TRY(volume_.cache_.read_at(volume_.descriptor_position(number), Group::SIZE));
    const bool stray = DESCRIPTOR_FLAGS.get(record) & UNINITIALISED || UNUSED_INODES.get(record) != 0;
    if (counted == stored && !stray)
        return {};
    if (counted == stored)
        problem(findings::ext2::DESCRIPTOR_UNUSED_FIELDS, number);

    ++report_.counter_mismatches;
    return repair_ ? volume_.transact([&] { return volume_.write_group(number, counted); }) : Result<void>{};
}

Result<uint32_t> Checker::check_bitmap(Bitmap bitmap, uint32_t group, BlockNumber holder) {
    const bool blocks = bitmap == Bitmap::Blocks;
    std::vector<uint8_t> bits = TRY(read_block(holder));
    uint32_t free_count = 0;
    bool corrected = false;

    for (uint32_t member = 0, end = volume_.members(bitmap, group); member < end; ++member) {
        const uint32_t number = volume_.first_member(bitmap, group) + member;
        const bool used = blocks ? used_blocks_.has(number) : live_.has(number);
        free_count += !used;
        if (used == test_bit(bits, member))
            continue;

        if (!used)
            ++(blocks ? report_.leaked_blocks : report_.leaked_inodes);
        else if (blocks)
            problem(findings::ext2::USED_BLOCK_MARKED_FREE, number);
        else
            problem(findings::ext2::USED_INODE_MARKED_FREE, number);
        flip_bit(bits, member);
        corrected = true;
    }

    // Past the last member the bitmap is full, as the allocator never looks there.
    bool padding_cleared = false;
    for (uint32_t member = volume_.members(bitmap, group); member < geometry_.block_size * 8; ++member) {
        if (test_bit(bits, member))
            continue;
        flip_bit(bits, member);
        padding_cleared = true;
    }
    if (padding_cleared)
        corrected |=
            fixable(blocks ? findings::ext2::BLOCK_BITMAP_PADDING : findings::ext2::INODE_BITMAP_PADDING, group);

    if (corrected && repair_)
        TRY(write_block(holder, bits));
    return free_count;
}

Result<void> Checker::check_totals() {
    const base::Bytes stored = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
    if (superblock::FREE_BLOCKS_COUNT.get(stored) != report_.free_blocks ||
        superblock::FREE_INODES_COUNT.get(stored) != report_.free_inodes)
        ++report_.counter_mismatches;
    if (report_.leaked_blocks != 0)
        say(findings::ext2::LEAKED_BLOCKS, report_.leaked_blocks);
    if (report_.leaked_inodes != 0)
        say(findings::ext2::LEAKED_INODES, report_.leaked_inodes);
    if (report_.counter_mismatches != 0)
        say(findings::ext2::WRONG_COUNTERS, report_.counter_mismatches);
    if (!repair_)
        return {};

    report_.fixes += report_.leaked_blocks + report_.leaked_inodes + report_.counter_mismatches;
    return volume_.transact([&]() -> Result<void> {
        const uint32_t now = volume_.clock_();
        const base::MutableBytes bytes = TRY(volume_.modify_superblock());
        superblock::FREE_BLOCKS_COUNT.set(bytes, report_.free_blocks);
        superblock::FREE_INODES_COUNT.set(bytes, report_.free_inodes);
        superblock::STATE.set(bytes, superblock::STATE_CLEAN);
        superblock::LAST_CHECK_TIME.set(bytes, now);
        superblock::MOUNT_COUNT.set(bytes, 0);
        return {};
    });
}

} // namespace fs::ext2
