// The resize inode, which holds the descriptor blocks reserved for growing the volume.
#include <numeric>

#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {

Checker::ResizeLayout Checker::resize_layout(BlockNumber table) const {
    const uint64_t descriptors = geometry_.descriptor_blocks();
    const uint64_t per_block = geometry_.pointers_per_block();
    ResizeLayout layout{};
    std::vector<uint32_t> copies;
    for (uint32_t group = 1; group < geometry_.group_count; ++group) {
        if (has_copy(group))
            copies.push_back(group);
    }
    for (uint32_t index = 0; index < geometry_.reserved_descriptor_blocks; ++index) {
        const BlockNumber primary = geometry_.first_data_block + 1 + descriptors + index;
        std::vector<BlockNumber> backups;
        for (const uint32_t group : copies)
            backups.push_back(geometry_.first_block_of(group) + 1 + descriptors + index);
        layout.reserved.emplace_back(primary, std::move(backups));
    }

    Inode& inode = layout.inode;
    inode.mode = MODE_REGULAR | 0600;
    inode.links = 1;
    inode.size = (DIRECT_POINTERS + per_block + per_block * per_block) * geometry_.block_size;
    inode.pointers[DIRECT_POINTERS + 1] = table;
    inode.sectors = (1 + layout.reserved.size() * (1 + copies.size())) * geometry_.sectors_per_block();
    return layout;
}

std::vector<uint8_t> Checker::listing(std::span<const BlockNumber> blocks, const std::vector<size_t>& entries) const {
    std::vector<uint8_t> bytes(geometry_.block_size);
    for (size_t index = 0; index < blocks.size(); ++index)
        put32(bytes, pointer_entry(entries[index]), blocks[index]);
    return bytes;
}

std::vector<uint8_t> Checker::table_of(const ResizeLayout& layout) const {
    std::vector<BlockNumber> blocks;
    std::vector<size_t> entries;
    for (size_t index = 0; index < layout.reserved.size(); ++index) {
        blocks.push_back(layout.reserved[index].first);
        entries.push_back((geometry_.descriptor_blocks() + index) % geometry_.pointers_per_block());
    }
    return listing(blocks, entries);
}

std::vector<uint8_t> Checker::copies_of(const std::vector<BlockNumber>& backups) const {
    std::vector<size_t> entries(backups.size());
    std::iota(entries.begin(), entries.end(), 0);
    return listing(backups, entries);
}

Result<void> Checker::scan_resize_inode(const Inode& inode) {
    live_.add(RESIZE_INODE);
    ++report_.inodes;
    const BlockNumber table = inode.pointers[DIRECT_POINTERS + 1];
    bool sound = is_inside(table) && !used_blocks_.has(table);
    const ResizeLayout layout = resize_layout(table);
    const Inode& wanted = layout.inode;
    sound = sound && inode.mode == wanted.mode && inode.links == wanted.links && inode.size == wanted.size &&
            inode.pointers == wanted.pointers && inode.sectors == wanted.sectors && inode.deletion_time == 0 &&
            inode.flags == 0 && inode.attribute_block == 0;
    if (sound)
        sound = TRY(read_block(table)) == table_of(layout);
    for (size_t index = 0; sound && index < layout.reserved.size(); ++index)
        sound = TRY(read_block(layout.reserved[index].first)) == copies_of(layout.reserved[index].second);

    if (sound) {
        used_blocks_.add(table);
        return {};
    }
    resize_mended_ = fixable(findings::ext2::BAD_RESIZE_INODE, RESIZE_INODE);
    return {};
}

Result<void> Checker::rebuild_resize_inode() {
    if (!resize_mended_)
        return {};

    return volume_.transact([&]() -> Result<void> {
        const BlockNumber table = TRY(volume_.alloc_bit(Bitmap::Blocks, 0));
        used_blocks_.add(table);
        const ResizeLayout layout = resize_layout(table);
        base::copy(TRY(volume_.cache_.claim(table)), table_of(layout));
        for (const auto& [primary, backups] : layout.reserved)
            base::copy(TRY(volume_.cache_.modify(TRY(volume_.checked(primary)))), copies_of(backups));

        const uint64_t position = TRY(volume_.inode_location(RESIZE_INODE));
        const base::MutableBytes record = TRY(volume_.cache_.modify_at(position, geometry_.inode_size));
        const uint32_t time = volume_.clock_();
        std::ranges::fill(record, 0);
        if (record.size() > CLASSIC_INODE_SIZE)
            Inode::EXTRA_SIZE.set(record, Inode::EXTRA_SIZE_VALUE);
        Inode inode = layout.inode;
        inode.access_time = inode.change_time = inode.modification_time = time;
        inode.serialize(record);
        return {};
    });
}

} // namespace fs::ext2
