// Link counts: each inode is named as often as its record says.
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {

Result<void> Checker::check_links(InodeNumber number) {
    if (is_reserved(number) || !live_.has(number) || still_unattached_.contains(number) || !seen_.has(number))
        return {};

    Inode inode = TRY(volume_.inode(number));
    if (inode.links == references_[number])
        return {};

    problem(findings::ext2::WRONG_LINKS, number, inode.links, references_[number]);
    // Names in a directory that could not be read were not counted; too low a count frees a file that has one.
    if (!repair_ || references_[number] == 0 || (tree_incomplete_ && references_[number] < inode.links))
        return {};

    inode.links = references_[number];
    ++report_.fixes;
    return write_inode(number, inode);
}

} // namespace fs::ext2
