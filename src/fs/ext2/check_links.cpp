// Link counts: each inode is named as often as its record says.
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {
namespace {

// A directory with more names than this counts 1 link, which only a volume with the feature below may do.
constexpr uint32_t MAX_DIRECTORY_LINKS = 65'000;
constexpr uint32_t READ_ONLY_DIRECTORY_LINKS = 0x20;

} // namespace

Result<void> Checker::check_links(InodeNumber number) {
    if (is_reserved(number) || !live_.has(number) || still_unattached_.contains(number) || !seen_.has(number))
        return {};

    Inode inode = TRY(volume_.inode(number));
    if (inode.is_directory() && references_[number] > MAX_DIRECTORY_LINKS) {
        // Other systems hold no count this high; only the feature's count of 1 stands for it, and this driver
        // neither writes the feature nor keeps such counts up.
        if (inode.links != 1 || !(geometry_.read_only_features & READ_ONLY_DIRECTORY_LINKS))
            problem(findings::ext2::TOO_MANY_DIRECTORY_LINKS, number, MAX_DIRECTORY_LINKS);
        return {};
    }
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
