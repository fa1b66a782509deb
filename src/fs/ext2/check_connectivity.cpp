// Inodes in use that no directory names, which get a name in /lost+found.
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {
namespace {

constexpr uint16_t LOST_AND_FOUND_MODE = MODE_DIRECTORY | 0700;

} // namespace

Result<void> Checker::check_unattached() {
    const std::vector<InodeNumber> unattached = TRY(find_unattached());
    if (unattached.empty())
        return {};

    report_.problems += unattached.size();
    say(findings::ext2::UNATTACHED, unattached.size());
    if (!repair_ || root_lost_)
        return {};
    if (tree_incomplete_) {
        // A directory that could not be read may name them still, and a second name would be one too many.
        still_unattached_.insert_range(unattached);
        return {};
    }

    // Without room for /lost+found they go to the root, as e2fsck places them; where the root has no room either,
    // they stay as they are, with all their blocks, and the repair says why.
    const auto found = find_lost_and_found();
    if (!found && found.error() != Error::NoSpace)
        return std::unexpected(found.error());
    const InodeNumber home = found.value_or(ROOT_INODE);
    bool placed = false;
    for (const InodeNumber number : unattached) {
        if (!seen_.has(number))
            placed |= TRY(reattach(number, home));
    }
    if (placed)
        say(found ? findings::ext2::REATTACHED : findings::ext2::REATTACHED_IN_ROOT);
    return {};
}

Result<std::vector<InodeNumber>> Checker::find_unattached() {
    std::vector<InodeNumber> directories;
    std::vector<InodeNumber> files;
    for (uint64_t number = std::max(geometry_.first_inode, 1u); number <= geometry_.inodes_count; ++number) {
        if (live_.has(number) && !seen_.has(number))
            (directories_.has(number) ? directories : files).push_back(number);
    }

    std::vector<InodeNumber> tops;
    std::vector<InodeNumber> lower;
    for (const InodeNumber number : directories) {
        const auto parent = volume_.find(number, "..");
        (parent && std::ranges::binary_search(directories, *parent) ? lower : tops).push_back(number);
    }
    tops.append_range(lower);
    tops.append_range(files);
    return tops;
}

Result<InodeNumber> Checker::find_lost_and_found() {
    if (const auto existing = TRY(if_found(volume_.find(ROOT_INODE, LOST_AND_FOUND)));
        existing && directories_.has(*existing))
        return *existing;

    const InodeNumber made = TRY(volume_.create(base::format("/{}", LOST_AND_FOUND), LOST_AND_FOUND_MODE, 0, 0));
    live_.add(made);
    directories_.add(made);
    modes_[made] = LOST_AND_FOUND_MODE;
    ++directories_per_group_[geometry_.group_of(made)];
    seen_.add(made);
    count_reference(made);
    TRY(check_walk(made, ROOT_INODE));
    return made;
}

Result<bool> Checker::reattach(InodeNumber number, InodeNumber lost_and_found) {
    const Inode inode = TRY(volume_.inode(number));
    const auto link = [&] {
        return volume_.add_entry(lost_and_found, base::format("#{}", number), number, inode.mode);
    };
    if (const Result<void> linked = volume_.transact(link); !linked) {
        if (linked.error() == Error::NoSpace)
            say(findings::ext2::NO_ROOM_TO_REATTACH, number);
        still_unattached_.insert(number);
        return false;
    }

    seen_.add(number);
    count_reference(number);
    ++report_.fixes;
    TRY(set_record_type(lost_and_found, base::format("#{}", number), inode.mode));
    if (inode.is_directory())
        TRY(check_walk(number, lost_and_found));
    return true;
}

Result<void> Checker::set_record_type(InodeNumber directory, std::string_view name, uint16_t mode) {
    if (!geometry_.file_types)
        return {};
    const Ext2::Place place = TRY(volume_.find_name(directory, name));
    return volume_.transact([&]() -> Result<void> {
        TYPE.set(TRY(volume_.cache_.modify(place.block)).subspan(place.offset), record_type(mode));
        return {};
    });
}

} // namespace fs::ext2
