// File contents: the way from a file block to a disk block, reading, writing, and giving blocks back.
#include "fs/ext2/ext2.h"

namespace fs::ext2 {
namespace {

// The file blocks that one pointer covers through so many levels of indirect blocks.
uint64_t blocks_covered(const Geometry& geometry, size_t levels) {
    uint64_t blocks = 1;
    while (levels-- > 0)
        blocks *= geometry.pointers_per_block();
    return blocks;
}

base::Bytes pointer_bytes(const Inode& inode) {
    return {reinterpret_cast<const uint8_t*>(inode.pointers.data()), sizeof inode.pointers};
}

// A short symbolic link reads as its target, and a device or pipe as empty.
uint64_t read_inline(const Inode& inode, uint64_t offset, base::MutableBytes buffer) {
    const uint64_t size = inode.is_symlink() ? std::min<uint64_t>(inode.size, sizeof inode.pointers) : 0;
    if (offset >= size)
        return 0;

    const uint64_t count = std::min<uint64_t>(buffer.size(), size - offset);
    base::copy(buffer, pointer_bytes(inode).subspan(offset, count));
    return count;
}

} // namespace

uint64_t Ext2::max_size(const Inode& inode) const {
    uint64_t blocks = 0;
    for (size_t pointer = 0; pointer < inode.pointers.size(); ++pointer)
        blocks += blocks_covered(geometry_, levels_below(pointer));
    return std::min<uint64_t>(blocks * geometry_.block_size, inode.is_regular() ? UINT64_MAX : UINT32_MAX);
}

Result<Ext2::Route> Ext2::route_to(uint64_t index) const {
    if (index < DIRECT_POINTERS)
        return Route{index, 0, {}};

    index -= DIRECT_POINTERS;
    for (size_t levels = 1; levels <= INDIRECT_LEVELS; ++levels) {
        if (const uint64_t covered = blocks_covered(geometry_, levels); index >= covered) {
            index -= covered;
            continue;
        }

        Route route{DIRECT_POINTERS + levels - 1, levels, {}};
        for (size_t level = levels; level-- > 0; index /= geometry_.pointers_per_block())
            route.entries[level] = index % geometry_.pointers_per_block();
        return route;
    }
    return std::unexpected(Error::NoSpace);
}

// The run or hole that starts at file block `index`: at most `limit` blocks, all named by one table of pointers.
Result<Ext2::Run> Ext2::map_run(const Inode& inode, uint64_t index, uint64_t limit) {
    const Route route = TRY(route_to(index));
    const size_t start = route.levels == 0 ? route.pointer : route.entries[route.levels - 1];
    const size_t end = route.levels == 0 ? DIRECT_POINTERS : geometry_.pointers_per_block();
    const uint32_t longest = std::min<uint64_t>(limit, end - start);

    base::Bytes table = pointer_bytes(inode);
    BlockNumber first = inode.pointers[route.pointer];
    for (size_t level = 0; level < route.levels; ++level) {
        if (first == 0)
            return Run{0, longest};
        table = TRY(cache_.read(TRY(checked(first))));
        first = le32(table, pointer_entry(route.entries[level]));
    }
    if (first != 0)
        TRY(checked(first));

    uint32_t count = 1;
    while (count < longest && le32(table, pointer_entry(start + count)) == (first == 0 ? 0 : uint64_t{first} + count))
        ++count;
    return Run{first, count};
}

// 0 for a hole.
Result<BlockNumber> Ext2::map_block(const Inode& inode, uint64_t index) {
    return TRY(map_run(inode, index, 1)).first;
}

// All of the blocks or none, since a write carries on after `NoSpace` with what it has stored.
Result<std::array<BlockNumber, INDIRECT_LEVELS + 1>> Ext2::alloc_blocks(uint32_t group, size_t count) {
    std::array<BlockNumber, INDIRECT_LEVELS + 1> blocks{};
    for (size_t taken = 0; taken < count; ++taken) {
        const auto block = alloc_bit(Bitmap::Blocks, group);
        if (!block) {
            while (taken-- > 0)
                TRY(free_bit(Bitmap::Blocks, blocks[taken]));
            return std::unexpected(block.error());
        }
        blocks[taken] = *block;
    }
    return blocks;
}

// Fills the hole at file block `index` with a block of undefined contents, adding indirect blocks as needed.
Result<BlockNumber> Ext2::add_block(InodeNumber number, Inode& inode, uint64_t index) {
    const Route route = TRY(route_to(index));

    size_t level = 0;
    BlockNumber holder = 0; // the deepest indirect block on the route
    for (BlockNumber next = inode.pointers[route.pointer]; next != 0 && level < route.levels; ++level) {
        holder = TRY(checked(next));
        next = le32(TRY(cache_.read(holder)), pointer_entry(route.entries[level]));
    }

    const size_t missing = route.levels - level + 1;
    const uint32_t sectors = missing * geometry_.sectors_per_block();
    if (!base::checked_add(inode.sectors, sectors))
        return std::unexpected(Error::NoSpace);

    const auto blocks = TRY(alloc_blocks(geometry_.group_of(number), missing));
    inode.sectors += sectors;
    for (const BlockNumber block : std::span{blocks}.first(missing)) {
        if (level < route.levels)
            TRY(cache_.claim(block));
        if (level == 0)
            inode.pointers[route.pointer] = block;
        else
            put32(TRY(cache_.modify(holder)), pointer_entry(route.entries[level - 1]), block);
        holder = block;
        ++level;
    }
    return holder;
}

// Fills the hole at file block `index` with a zeroed block, and answers with its bytes in the cache. The caller
// writes the inode.
Result<base::MutableBytes> Ext2::alloc_zeroed_block(InodeNumber number, Inode& inode, uint64_t index) {
    return TRY(cache_.claim(TRY(add_block(number, inode, index))));
}

Result<uint64_t> Ext2::read(InodeNumber number, uint64_t offset, base::MutableBytes buffer) {
    const Inode file = TRY(inode(number));
    if (!file.owns_blocks(geometry_))
        return read_inline(file, offset, buffer);
    if (file.size > max_size(file))
        return std::unexpected(Error::Corrupt);
    if (offset >= file.size)
        return 0;

    const uint64_t total = std::min<uint64_t>(buffer.size(), file.size - offset);
    for (uint64_t done = 0; done < total;) {
        const uint64_t within = (offset + done) % geometry_.block_size;
        const uint64_t wanted = base::div_ceil(within + total - done, geometry_.block_size);
        const Run run = TRY(map_run(file, (offset + done) / geometry_.block_size, wanted));
        const auto piece = buffer.subspan(done, std::min(total - done, geometry_.position_of(run.count) - within));
        if (run.first == 0)
            std::ranges::fill(piece, 0);
        else
            TRY(cache_.read_data(geometry_.position_of(run.first) + within, piece));
        done += piece.size();
    }
    return total;
}

Result<Inode> Ext2::writable_inode(InodeNumber number) {
    const Inode file = TRY(inode(number));
    if (file.is_directory())
        return std::unexpected(Error::IsDirectory);
    if (!file.owns_blocks(geometry_))
        return std::unexpected(Error::Unsupported);
    if (file.is_deleted())
        return std::unexpected(Error::Corrupt);
    return file;
}

// Fills up to `limit` blocks of a hole, and stops early when the volume is full. Returns how many it filled.
Result<uint64_t> Ext2::fill_hole(InodeNumber number, Inode& inode, uint64_t index, uint64_t limit) {
    for (uint64_t added = 0; added < limit; ++added) {
        const auto block = add_block(number, inode, index + added);
        if (!block && block.error() == Error::NoSpace)
            return added;
        TRY(block);
    }
    return limit;
}

// Stores the start of `bytes`, as much as goes into one run of blocks. Returns 0 when the volume is full.
Result<uint64_t> Ext2::write_piece(InodeNumber number, Inode& inode, uint64_t position, base::Bytes bytes) {
    const uint64_t index = position / geometry_.block_size;
    const uint64_t within = position % geometry_.block_size;
    const bool partial = within != 0 || bytes.size() < geometry_.block_size;

    Run run = TRY(map_run(inode, index, partial ? 1 : bytes.size() / geometry_.block_size));
    if (run.first == 0) {
        const uint64_t added = TRY(fill_hole(number, inode, index, run.count));
        if (added == 0)
            return 0;

        run = TRY(map_run(inode, index, added));
        TRY(checked(run.first));
        if (partial)
            TRY(cache_.claim(run.first));
    }

    const uint64_t length = std::min<uint64_t>(bytes.size(), geometry_.position_of(run.count) - within);
    TRY(cache_.write_data(geometry_.position_of(run.first) + within, bytes.first(length)));
    return length;
}

Result<uint64_t> Ext2::write(InodeNumber number, uint64_t offset, base::Bytes bytes) {
    return transact([&]() -> Result<uint64_t> {
        Inode file = TRY(writable_inode(number));
        if (offset > max_size(file))
            return std::unexpected(Error::NoSpace);
        if (offset > file.size)
            TRY(zero_tail(file, file.size, offset));

        const uint64_t total = std::min<uint64_t>(bytes.size(), max_size(file) - offset);
        uint64_t written = 0;
        while (written < total) {
            const uint64_t stored =
                TRY(write_piece(number, file, offset + written, bytes.first(total).subspan(written)));
            if (stored == 0)
                break;
            written += stored;
        }
        if (written == 0 && !bytes.empty())
            return std::unexpected(Error::NoSpace);

        file.size = std::max(file.size, offset + written);
        file.modification_time = file.change_time = clock_();
        TRY(write_inode(number, file));
        return written;
    });
}

// Clears the bytes `from` up to `to` as far as they lie in one block, so that they read as zeros once the file grows.
Result<void> Ext2::zero_tail(const Inode& inode, uint64_t from, uint64_t to) {
    const uint64_t within = from % geometry_.block_size;
    if (within == 0)
        return {};

    const BlockNumber block = TRY(map_block(inode, from / geometry_.block_size));
    if (block != 0)
        TRY(cache_.zero_data(geometry_.position_of(block) + within,
                             std::min(to - from, geometry_.block_size - within)));
    return {};
}

Result<void> Ext2::truncate(InodeNumber number, uint64_t size) {
    return transact([&]() -> Result<void> {
        Inode file = TRY(writable_inode(number));
        if (size > max_size(file))
            return std::unexpected(Error::NoSpace);

        // The inode goes to the disk before the bitmaps: a power cut in between then only leaks blocks.
        TRY(write_inode(number, file));
        TRY(zero_tail(file, std::min(size, file.size), UINT64_MAX));
        if (size < file.size)
            TRY(free_blocks_from(file, base::div_ceil(size, geometry_.block_size)));

        file.size = size;
        file.modification_time = file.change_time = clock_();
        return write_inode(number, file);
    });
}

// Frees every file block from index `keep` on, and every indirect block that then maps nothing.
Result<void> Ext2::free_blocks_from(Inode& inode, uint64_t keep) {
    for (size_t pointer = 0; pointer < inode.pointers.size(); ++pointer) {
        if (TRY(free_tree(inode, inode.pointers[pointer], levels_below(pointer), keep)))
            inode.pointers[pointer] = 0;
        keep = base::saturating_sub(keep, blocks_covered(geometry_, levels_below(pointer)));
    }
    return {};
}

// Frees all but the first `keep` file blocks below one pointer. Answers whether nothing is left.
Result<bool> Ext2::free_tree(Inode& inode, BlockNumber block, size_t levels, uint64_t keep) {
    if (block == 0 || keep >= blocks_covered(geometry_, levels))
        return block == 0;
    if (keep == 0) {
        TRY(free_whole_tree(inode, block, levels));
        return true;
    }

    const std::vector<BlockNumber> children = TRY(read_pointers(block));
    bool empty = true;
    for (size_t entry = 0; entry < children.size(); ++entry) {
        if (!TRY(free_tree(inode, children[entry], levels - 1, keep)))
            empty = false;
        else if (children[entry] != 0)
            put32(TRY(cache_.modify(block)), pointer_entry(entry), 0);
        keep = base::saturating_sub(keep, blocks_covered(geometry_, levels - 1));
    }
    if (empty)
        TRY(free_whole_tree(inode, block, 0));
    return empty;
}

Result<void> Ext2::free_whole_tree(Inode& inode, BlockNumber block, size_t levels) {
    // A block that is free already is not entered, which also ends indirect blocks that lead in a circle.
    const bool was_used = TRY(free_bit(Bitmap::Blocks, block));
    inode.sectors = base::saturating_sub(inode.sectors, geometry_.sectors_per_block());
    if (levels == 0 || !was_used)
        return {};

    const std::vector<BlockNumber> children = TRY(read_pointers(block));
    if (levels == 1) {
        const auto used = std::ranges::count_if(children, [](BlockNumber child) { return child != 0; });
        inode.sectors = static_cast<uint32_t>(
            base::saturating_sub<uint64_t>(inode.sectors, static_cast<uint64_t>(used) * geometry_.sectors_per_block()));
        return free_blocks(children);
    }
    for (const BlockNumber child : children) {
        if (child != 0)
            TRY(free_whole_tree(inode, child, levels - 1));
    }
    return {};
}

// A copy, since following the pointers may push the block out of the cache.
Result<std::vector<BlockNumber>> Ext2::read_pointers(BlockNumber block) {
    const base::Bytes bytes = TRY(cache_.read(TRY(checked(block))));
    std::vector<BlockNumber> pointers(geometry_.pointers_per_block());
    for (size_t entry = 0; entry < pointers.size(); ++entry)
        pointers[entry] = le32(bytes, pointer_entry(entry));
    return pointers;
}

Result<void> Ext2::release_attributes(Inode& inode) {
    const BlockNumber block = std::exchange(inode.attribute_block, 0);
    if (block == 0 || !checked(block))
        return {};

    const base::Bytes header = TRY(cache_.read(block));
    if (attribute_block::MAGIC.get(header) != attribute_block::MAGIC_VALUE)
        return {};

    const uint32_t references = attribute_block::REFERENCES.get(header);
    if (references > 1)
        attribute_block::REFERENCES.set(TRY(cache_.modify(block)), references - 1);
    else
        TRY(free_bit(Bitmap::Blocks, block));
    return {};
}

Result<void> Ext2::release_inode(InodeNumber number, Inode inode) {
    TRY(write_inode(number, inode)); // ahead of the bitmaps, as in `truncate`
    if (inode.owns_blocks(geometry_))
        TRY(free_blocks_from(inode, 0));
    TRY(release_attributes(inode));

    inode.size = 0;
    inode.sectors = 0;
    inode.links = 0;
    inode.deletion_time = std::max(clock_(), 1u); // 0 would mean alive
    TRY(write_inode(number, inode));
    TRY(free_bit(Bitmap::Inodes, number));
    return {};
}

} // namespace fs::ext2
