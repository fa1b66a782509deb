// Blocks that two inodes claim: the first keeps each, the later one gets a copy. A copied indirect block holds the
// pointers of the later claim below it, so that those are changed in the copy, never in the first claim's block.
#include <map>
#include <set>

#include "fs/ext2/check.h"

namespace fs::ext2 {

Result<void> Checker::resolve_shared_blocks() {
    if (!repair_)
        return {};
    std::map<std::pair<InodeNumber, BlockNumber>, BlockNumber> copies; // (owner, shared indirect block) to its copy
    std::set<std::pair<InodeNumber, BlockNumber>> let_go; // shared indirect blocks that got no copy, and all below
    for (Claim claim : shared_) {
        if (let_go.contains({claim.owner, claim.holder})) {
            if (claim.indirect)
                let_go.insert({claim.owner, claim.block});
            continue;
        }
        if (const auto copy = copies.find({claim.owner, claim.holder}); copy != copies.end())
            claim.holder = copy->second;
        if (claim.block == 0) {
            TRY(volume_.transact([&] { return point(claim, 0); }));
            continue;
        }
        const Inode owner = TRY(volume_.inode(claim.owner));
        const std::vector<uint8_t> contents = TRY(read_block(claim.block));
        const auto copy = [&]() -> Result<void> {
            const BlockNumber fresh = TRY(volume_.alloc_bit(Bitmap::Blocks, geometry_.group_of(claim.owner)));
            base::copy(TRY(volume_.cache_.claim(fresh)), contents);
            used_blocks_.add(fresh);
            if (claim.indirect)
                copies[{claim.owner, claim.block}] = fresh;
            return point(claim, fresh);
        };
        // Each claim was a finding, and is mended either way: the count of fixes says so.
        ++report_.fixes;
        if (volume_.transact(copy))
            continue;

        if (claim.indirect)
            let_go.insert({claim.owner, claim.block});
        TRY(volume_.transact([&]() -> Result<void> {
            TRY(point(claim, 0));
            Inode changed = TRY(volume_.inode(claim.owner));
            changed.sectors = base::saturating_sub(changed.sectors, geometry_.sectors_per_block());
            return volume_.write_inode(claim.owner, changed);
        }));
        if (owner.is_directory())
            holes_.push_back(claim.owner);
    }
    return {};
}

Result<void> Checker::point(const Claim& claim, BlockNumber block) {
    if (claim.holder != 0) {
        put32(TRY(volume_.cache_.modify(claim.holder)), pointer_entry(claim.entry), block);
        return {};
    }
    Inode owner = TRY(volume_.inode(claim.owner));
    owner.pointers[claim.entry] = block;
    return volume_.write_inode(claim.owner, owner);
}

} // namespace fs::ext2
