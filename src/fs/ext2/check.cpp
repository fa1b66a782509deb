// Runs the passes of the checker in order, and after a repair looks at the volume again: what that second look
// finds is reported as unrepaired. Each repair is an operation of its own on the mount it runs on, whose writes
// `FileSystem::check` holds until the whole repair is accepted. A repair never takes a block from the inode that
// claimed it first, and never hands out a block that any inode names.
#include "fs/ext2/check.h"

#include "base/scope.h"
#include "fs/findings.h"

namespace fs::ext2 {

Result<CheckReport> Checker::run() {
    // The last pass counts every free count afresh and names each one that was wrong, so a repair's first write is
    // not to put them right beforehand. A look leaves them to the mount's first write.
    volume_.counts_trusted_ |= repair_;
    TRY(prepare());

    say(findings::ext2::TREE_PASS);
    for (uint64_t number = 1; number <= geometry_.inodes_count; ++number)
        TRY(scan_inode(number));
    TRY(check_attribute_references());
    TRY(check_large_file_feature());

    // From here on the bitmaps are not to be trusted, so the allocator is told what is really in use.
    volume_.in_use_ = [&](Bitmap bitmap, uint32_t number) {
        return (bitmap == Bitmap::Blocks ? used_blocks_ : live_).has(number);
    };
    const base::OnExit trust_bitmaps{[&] { volume_.in_use_ = nullptr; }};
    TRY(resolve_shared_blocks());
    TRY(rebuild_resize_inode());
    TRY(rebuild_root());
    TRY(fill_directory_holes());

    seen_.add(ROOT_INODE);
    TRY(check_walk(ROOT_INODE, ROOT_INODE));

    say(findings::ext2::UNATTACHED_PASS);
    TRY(check_unattached());

    say(findings::ext2::LINKS_PASS);
    for (uint64_t number = 1; number <= geometry_.inodes_count; ++number)
        TRY(check_links(number));

    say(findings::ext2::BITMAPS_PASS);
    if (repair_)
        TRY(recount_blocks());
    for (uint32_t group = 0; group < geometry_.group_count; ++group)
        TRY(check_group(group));
    TRY(check_totals());
    return report_;
}

Result<void> Checker::write_inode(InodeNumber number, const Inode& inode) {
    return volume_.transact([&] { return volume_.write_inode(number, inode); });
}

Result<void> Checker::write_block(BlockNumber block, base::Bytes bytes) {
    return volume_.transact([&]() -> Result<void> {
        base::copy(TRY(volume_.cache_.modify(TRY(volume_.checked(block)))), bytes);
        return {};
    });
}

Result<std::vector<uint8_t>> Checker::read_block(BlockNumber block) {
    return std::vector<uint8_t>{std::from_range, TRY(volume_.cache_.read(TRY(volume_.checked(block))))};
}

Result<void> Checker::prepare() {
    const uint64_t inode_numbers = uint64_t{geometry_.inodes_count} + 1;
    if (geometry_.inodes_count < ROOT_INODE)
        return std::unexpected(Error::Corrupt);
    if (!used_blocks_.reset(geometry_.blocks_count) || !metadata_.reset(geometry_.blocks_count) ||
        !seen_.reset(inode_numbers) || !live_.reset(inode_numbers) || !directories_.reset(inode_numbers) ||
        !references_.resize(inode_numbers) || !modes_.resize(inode_numbers) ||
        !directories_per_group_.resize(geometry_.group_count))
        return std::unexpected(Error::NoSpace);
    has_journal_ = TRY(has_feature(COMPATIBLE_JOURNAL));
    made_by_hurd_ = superblock::CREATOR_OS.get(TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE))) ==
                    superblock::CREATOR_HURD;
    TRY(check_superblock());
    TRY(check_features());
    TRY(check_journal_fields());
    TRY(check_descriptors());
    TRY(release_orphans());
    TRY(mark_metadata(metadata_));
    return mark_metadata(used_blocks_);
}

// The inodes that a system had open when their last name went, or that it was cutting short, to be released or cut
// when it next mounted the volume. A truncation is finished here, as e2fsck finishes it, before any pass could take
// the blocks past the size for the file's and undo it. A list that breaks (a number out of range, an inode met
// twice, a free one, a block out of the volume) ends there, before the inode whose link breaks it, and the passes
// judge the rest.
Result<void> Checker::release_orphans() {
    InodeNumber number = LAST_ORPHAN.get(TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE)));
    if (number == 0)
        return {};
    problem(findings::ext2::ORPHAN_LIST, number);

    std::set<InodeNumber> met;
    while (number >= geometry_.first_inode && number <= geometry_.inodes_count && met.insert(number).second) {
        Inode inode = TRY(volume_.inode(number));
        if (inode.mode == 0 || !TRY(is_marked_used(number)))
            break;
        // The link is judged before the inode it leaves is touched: a list that leads out of range is no list, and
        // what it holds is left whole for the passes to judge.
        const InodeNumber next = inode.deletion_time;
        if (next != 0 && (next < geometry_.first_inode || next > geometry_.inodes_count))
            break;
        if (!repair_) {
            // A look reports the list alone: what the repair will cut is not a size to grow, nor its link a stray
            // deletion time.
            if (inode.links != 0)
                cut_short_.insert(number);
            number = next;
            continue;
        }
        const Result<void> done = volume_.transact([&]() -> Result<void> {
            if (inode.links == 0) {
                TRY(volume_.release_inode(number, inode));
                Inode released = TRY(volume_.inode(number));
                released.deletion_time = now(); // not to be taken for a link of a list
                return volume_.write_inode(number, released);
            }
            if (inode.owns_blocks(geometry_)) {
                if (inode.is_regular())
                    TRY(volume_.zero_tail(inode, inode.size, UINT64_MAX));
                TRY(volume_.free_blocks_from(inode, base::div_ceil(inode.size, geometry_.block_size)));
            }
            inode.deletion_time = 0;
            return volume_.write_inode(number, inode);
        });
        if (!done)
            break;
        if (inode.links == 0)
            say(findings::ext2::ORPHAN_RELEASED, number);
        else
            say(findings::ext2::ORPHAN_TRUNCATED, number, inode.size);
        number = next;
    }
    if (!repair_)
        return {};
    ++report_.fixes;
    return volume_.transact([&]() -> Result<void> {
        LAST_ORPHAN.set(TRY(volume_.modify_superblock()), 0);
        return {};
    });
}

Result<void> Checker::clear_inode(InodeNumber number, bool deleted) {
    return volume_.transact([&]() -> Result<void> {
        const base::MutableBytes record =
            TRY(volume_.cache_.modify_at(TRY(volume_.inode_location(number)), geometry_.inode_size));
        std::ranges::fill(record, 0);
        if (deleted)
            Inode{.deletion_time = now()}.serialize(record);
        return {};
    });
}

// Of the superblock that the volume was read by, which may be a copy.
Result<bool> Checker::has_feature(uint32_t compatible) {
    return (geometry_.compatible_features & compatible) != 0;
}

Result<CheckReport> Ext2::check(Reporter reporter, bool repair) {
    // What the checker does not know, it neither judges nor mends.
    const uint32_t unknown_compatible = unknown_compatible_features(geometry_);
    const uint32_t unknown_read_only = unknown_read_only_features(geometry_);
    if (unknown_compatible != 0)
        reporter(Findings::text(findings::ext2::UNKNOWN_COMPATIBLE_FEATURES,
                                superblock::feature_names(superblock::COMPATIBLE_NAMES, unknown_compatible)));
    if (unknown_read_only != 0)
        reporter(Findings::text(findings::ext2::UNKNOWN_READ_ONLY_FEATURES,
                                superblock::feature_names(superblock::READ_ONLY_NAMES, unknown_read_only)));
    if (unknown_compatible != 0 || unknown_read_only != 0)
        return std::unexpected(Error::Unsupported);
    if (repair && geometry_.read_only)
        return std::unexpected(Error::ReadOnly);

    const base::OnExit forget_hint{[&] {
        hint_ = {};
        last_folder_ = {};
    }};
    last_folder_ = {};
    CheckReport report = TRY(Checker(*this, reporter, repair).run());
    if (!repair)
        return report;

    // What the repair could not mend shows in a second look.
    std::vector<std::string> left;
    const auto keep = [&](std::string_view line) {
        if (!line.contains("/4 "))
            left.emplace_back(line);
    };
    const CheckReport again = TRY(Checker(*this, keep, false).run());
    report.unrepaired = static_cast<uint32_t>(again.findings());
    if (report.unrepaired == 0)
        return report;
    for (const std::string& line : left)
        reporter(Findings::text(findings::UNREPAIRED, line));
    reporter(Findings::text(findings::UNREPAIRED_COUNT, report.unrepaired));
    return report;
}

} // namespace fs::ext2
