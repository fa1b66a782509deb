#include "fs/ext2/format.h"

#include <bit>
#include <vector>

#include "fs/ext2/layout.h"

namespace fs::ext2 {
namespace {

constexpr InodeNumber LOST_AND_FOUND_INODE = CLASSIC_FIRST_INODE;
constexpr uint32_t DIRECTORIES = 2; // the root and lost+found, of one block each
constexpr uint32_t BITMAP_BLOCKS = 2;

constexpr uint64_t LEAST_BLOCKS = 64;
constexpr uint64_t MOST_BLOCKS = 0xFFFF'FFFE;
constexpr uint32_t LEAST_INODES = 16;
constexpr uint32_t LEAST_DATA_BLOCKS_IN_GROUP = 16;
constexpr uint32_t RESERVED_SHARE = 20; // one block in so many
constexpr uint32_t ZEROED_AT_ONCE = 64;

uint32_t blocks_in(const Geometry& geometry, uint32_t group) {
    return std::min(geometry.blocks_count - geometry.first_block_of(group), geometry.blocks_per_group);
}

uint32_t copy_blocks_in(const Geometry& geometry, uint32_t group) {
    return has_super(group) ? 1 + geometry.descriptor_blocks() : 0;
}

uint32_t metadata_blocks_in(const Geometry& geometry, uint32_t group) {
    return copy_blocks_in(geometry, group) + BITMAP_BLOCKS + geometry.inode_table_blocks();
}

void share_out_inodes(Geometry& geometry, uint64_t bytes_per_inode) {
    geometry.group_count = base::div_ceil(geometry.blocks_count - geometry.first_data_block, geometry.blocks_per_group);
    const uint64_t wanted =
        std::max<uint64_t>(geometry.position_of(geometry.blocks_count) / bytes_per_inode, LEAST_INODES);
    const uint64_t whole_blocks =
        base::align_up(base::div_ceil(wanted, geometry.group_count), geometry.block_size / geometry.inode_size);
    geometry.inodes_per_group = std::clamp<uint64_t>(whole_blocks, LEAST_INODES, 8 * geometry.block_size);
    geometry.inodes_count = geometry.inodes_per_group * geometry.group_count;
}

Result<Geometry> plan(uint64_t device_bytes) {
    const uint32_t block_size = device_bytes < 512 * base::MIB ? MIN_BLOCK_SIZE : 4096;
    if (device_bytes / block_size < LEAST_BLOCKS)
        return std::unexpected(Error::NoSpace);

    Geometry geometry{.block_size = block_size,
                      .inode_size = CLASSIC_INODE_SIZE,
                      .blocks_count = static_cast<uint32_t>(std::min(device_bytes / block_size, MOST_BLOCKS)),
                      .first_data_block = static_cast<BlockNumber>(superblock::POSITION / block_size),
                      .blocks_per_group = 8 * block_size};
    for (;;) {
        share_out_inodes(geometry, device_bytes < base::GIB ? 8192 : 65536);

        // A last group that is hardly larger than its own tables is left out.
        const uint32_t last = geometry.group_count - 1;
        if (last == 0 || blocks_in(geometry, last) >= metadata_blocks_in(geometry, last) + LEAST_DATA_BLOCKS_IN_GROUP)
            return geometry;
        geometry.blocks_count = geometry.first_block_of(last);
    }
}

class Formatter {
public:
    Formatter(Device& device, const Geometry& geometry, const Identity& identity)
        : device_(device), geometry_(geometry), identity_(identity) {}

    Result<> run() {
        for (uint32_t group = 0; group < geometry_.group_count; ++group)
            groups_.push_back(TRY(write_group(group)));
        TRY(write_directories());

        auto descriptors = blocks(geometry_.descriptor_blocks());
        for (size_t group = 0; group < groups_.size(); ++group)
            groups_[group].serialize(std::span(descriptors).subspan(group * Group::SIZE));
        for (uint32_t group = 0; group < geometry_.group_count; ++group) {
            if (!has_super(group))
                continue;
            TRY(write_superblock(group));
            TRY(write(geometry_.first_block_of(group) + 1, descriptors));
        }
        return {};
    }

private:
    std::vector<uint8_t> blocks(size_t count) const { return std::vector<uint8_t>(count * geometry_.block_size); }

    Result<> write(BlockNumber first, base::Bytes bytes) {
        if (!device_.write(uint64_t{first} * geometry_.sectors_per_block(), bytes))
            return std::unexpected(Error::Io);
        return {};
    }

    // The first `used` members are taken, and so are the bits beyond the last member.
    Result<> write_bitmap(BlockNumber block, uint32_t used, uint32_t members) {
        auto bitmap = blocks(1);
        for (uint32_t member = 0; member < used; ++member)
            flip_bit(bitmap, member);
        for (uint32_t padding = members; padding < 8 * bitmap.size(); ++padding)
            flip_bit(bitmap, padding);
        return write(block, bitmap);
    }

    Result<Group> write_group(uint32_t number) {
        const BlockNumber bitmaps = geometry_.first_block_of(number) + copy_blocks_in(geometry_, number);
        const uint32_t directories = number == 0 ? DIRECTORIES : 0;
        const uint32_t used_blocks = metadata_blocks_in(geometry_, number) + directories;
        const uint32_t used_inodes = number == 0 ? LOST_AND_FOUND_INODE : 0;
        const Group group{.block_bitmap = bitmaps,
                          .inode_bitmap = bitmaps + 1,
                          .inode_table = bitmaps + BITMAP_BLOCKS,
                          .free_blocks = static_cast<uint16_t>(blocks_in(geometry_, number) - used_blocks),
                          .free_inodes = static_cast<uint16_t>(geometry_.inodes_per_group - used_inodes),
                          .used_directories = static_cast<uint16_t>(directories)};

        TRY(write_bitmap(group.block_bitmap, used_blocks, blocks_in(geometry_, number)));
        TRY(write_bitmap(group.inode_bitmap, used_inodes, geometry_.inodes_per_group));
        for (uint32_t done = 0; done < geometry_.inode_table_blocks(); done += ZEROED_AT_ONCE) {
            const uint32_t count = std::min(geometry_.inode_table_blocks() - done, ZEROED_AT_ONCE);
            TRY(write(group.inode_table + done, std::span(zeros_).first(geometry_.position_of(count))));
        }
        return group;
    }

    // A block of subdirectory records, the last of which reaches to its end.
    std::vector<uint8_t>
    directory_block(std::initializer_list<std::pair<InodeNumber, std::string_view>> entries) const {
        auto block = blocks(1);
        base::MutableBytes rest = block;
        for (size_t left = entries.size(); const auto& [inode, name] : entries) {
            const size_t length = --left == 0 ? rest.size() : Record::space_for(name.size());
            Record{inode, length, FileType::Directory, name}.serialize(rest);
            rest = rest.subspan(length);
        }
        return block;
    }

    Inode directory_inode(uint16_t permissions, uint16_t links, BlockNumber block) const {
        return {.mode = static_cast<uint16_t>(MODE_DIRECTORY | permissions),
                .size = geometry_.block_size,
                .access_time = identity_.now,
                .change_time = identity_.now,
                .modification_time = identity_.now,
                .links = links,
                .sectors = geometry_.sectors_per_block(),
                .pointers = {block}};
    }

    Result<> write_directories() {
        const BlockNumber table = groups_.front().inode_table;
        const BlockNumber root = table + geometry_.inode_table_blocks();
        const BlockNumber lost = root + 1;
        TRY(write(root,
                  directory_block({{ROOT_INODE, "."}, {ROOT_INODE, ".."}, {LOST_AND_FOUND_INODE, "lost+found"}})));
        TRY(write(lost, directory_block({{LOST_AND_FOUND_INODE, "."}, {ROOT_INODE, ".."}})));

        auto inodes = blocks(base::div_ceil(LOST_AND_FOUND_INODE * geometry_.inode_size, geometry_.block_size));
        const auto record = [&](InodeNumber number) {
            return std::span(inodes).subspan((number - 1) * geometry_.inode_size);
        };
        directory_inode(0755, 3, root).serialize(record(ROOT_INODE));
        directory_inode(0700, 2, lost).serialize(record(LOST_AND_FOUND_INODE));
        return write(table, inodes);
    }

    void fill_superblock(base::MutableBytes bytes, uint32_t group) const {
        using namespace superblock;
        uint32_t free_blocks = 0;
        for (const Group& each : groups_)
            free_blocks += each.free_blocks;
        const uint32_t log_size = std::countr_zero(geometry_.block_size / MIN_BLOCK_SIZE);

        INODES_COUNT.set(bytes, geometry_.inodes_count);
        BLOCKS_COUNT.set(bytes, geometry_.blocks_count);
        RESERVED_BLOCKS_COUNT.set(bytes, geometry_.blocks_count / RESERVED_SHARE);
        FREE_BLOCKS_COUNT.set(bytes, free_blocks);
        FREE_INODES_COUNT.set(bytes, geometry_.inodes_count - LOST_AND_FOUND_INODE);
        FIRST_DATA_BLOCK.set(bytes, geometry_.first_data_block);
        LOG_BLOCK_SIZE.set(bytes, log_size);
        LOG_FRAGMENT_SIZE.set(bytes, log_size);
        BLOCKS_PER_GROUP.set(bytes, geometry_.blocks_per_group);
        FRAGMENTS_PER_GROUP.set(bytes, geometry_.blocks_per_group);
        INODES_PER_GROUP.set(bytes, geometry_.inodes_per_group);
        WRITE_TIME.set(bytes, identity_.now);
        MAX_MOUNT_COUNT.set(bytes, NO_MOUNT_LIMIT);
        MAGIC.set(bytes, MAGIC_VALUE);
        STATE.set(bytes, STATE_CLEAN);
        ON_ERRORS.set(bytes, ON_ERRORS_CONTINUE);
        LAST_CHECK_TIME.set(bytes, identity_.now);
        REVISION.set(bytes, 1);
        FIRST_INODE.set(bytes, CLASSIC_FIRST_INODE);
        INODE_SIZE.set(bytes, geometry_.inode_size);
        GROUP_OF_COPY.set(bytes, group);
        INCOMPATIBLE_FEATURES.set(bytes, INCOMPATIBLE_FILETYPE);
        READ_ONLY_FEATURES.set(bytes, READ_ONLY_SPARSE_SUPER | READ_ONLY_LARGE_FILE);
        base::copy(bytes.subspan(UUID_OFFSET), identity_.uuid);
        base::copy(bytes.subspan(LABEL_OFFSET, LABEL_SIZE), base::as_bytes(identity_.label));
    }

    Result<> write_superblock(uint32_t group) {
        if (group != 0) {
            auto block = blocks(1);
            fill_superblock(block, group);
            return write(geometry_.first_block_of(group), block);
        }

        // The original stands behind room for boot code, which is not ours to erase.
        auto start = blocks(geometry_.first_data_block + 1);
        if (!device_.read(0, std::span(start).first(superblock::POSITION)))
            return std::unexpected(Error::Io);
        fill_superblock(std::span(start).subspan(superblock::POSITION), 0);
        return write(0, start);
    }

    Device& device_;
    Geometry geometry_;
    Identity identity_;
    std::vector<Group> groups_;
    std::vector<uint8_t> zeros_ = blocks(ZEROED_AT_ONCE);
};

} // namespace

Result<> format(Device& device, const Identity& identity) {
    return Formatter{device, TRY(plan(device.sectors() * SECTOR_SIZE)), identity}.run();
}

} // namespace fs::ext2
