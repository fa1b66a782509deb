// Mounting, inode records and the bitmap allocator. Free counts live in the cached superblock and descriptor blocks
// and nowhere else, so that rolling the cache back undoes an operation completely.
#include "fs/ext2/ext2.h"

#include <bit>

#include "fs/findings.h"

namespace fs::ext2 {
namespace {

constexpr size_t CACHED_BLOCKS = 256;

// Counters of a damaged volume stop at their limits.
template <class Counter>
Counter adjusted(Counter value, int difference) {
    return std::clamp<int64_t>(int64_t{value} + difference, 0, std::numeric_limits<Counter>::max());
}

// The first clear bit from `member` on; `end` or more when there is none. Bitmaps are whole blocks, so whole words.
uint32_t first_clear_bit(base::Bytes bitmap, uint32_t member, uint32_t end) {
    constexpr uint32_t WORD_BITS = 64;
    while (member < end) {
        const uint32_t within = member % WORD_BITS;
        const uint32_t used = std::countr_one(base::load_le<uint64_t>(bitmap, (member - within) / 8) >> within);
        member += used;
        if (within + used < WORD_BITS)
            break;
    }
    return member;
}

} // namespace

Ext2::Ext2(std::shared_ptr<Device> device, Geometry geometry, Clock clock)
    : geometry_(std::move(geometry)), cache_(std::move(device), {.block_size = geometry_.block_size,
                                                                 .block_count = geometry_.blocks_count,
                                                                 .capacity = CACHED_BLOCKS,
                                                                 .read_ahead = 1}),
      clock_(clock) {}

Result<Ext2> Ext2::mount(std::shared_ptr<Device> device, Clock clock, std::string* why) {
    const auto refuse = [why](Error error, std::string reason) {
        if (why)
            *why = std::move(reason);
        return std::unexpected(error);
    };
    std::array<uint8_t, superblock::SIZE> bytes{};
    if (!device->read(superblock::POSITION / SECTOR_SIZE, bytes))
        return refuse(Error::Io, Findings::text(findings::ext2::UNREADABLE_SUPERBLOCK));

    const uint64_t device_bytes = base::saturating_mul(device->sectors(), SECTOR_SIZE);
    const auto read_at = [&](uint64_t position, base::MutableBytes into) {
        return position % SECTOR_SIZE == 0 && into.size() % SECTOR_SIZE == 0 && position <= device_bytes &&
               into.size() <= device_bytes - position && device->read(position / SECTOR_SIZE, into);
    };
    ChosenSuperblock chosen = TRY(choose_superblock(bytes, device_bytes, read_at, why));
    Ext2 volume{std::move(device), std::move(chosen.geometry), clock};
    volume.superblock_copy_ = chosen.copy;
    for (uint32_t number = 0; number < volume.geometry_.group_count; ++number) {
        if (const auto group = volume.group(number); !group)
            return refuse(group.error(), Findings::text(findings::ext2::UNREADABLE_DESCRIPTOR, number));
    }
    if (volume.journal_holds_transactions())
        return refuse(Error::Unsupported, Findings::text(findings::ext2::JOURNAL_NOT_REPLAYED));
    if (const auto superblock = volume.cache_.read_at(superblock::POSITION, superblock::SIZE))
        volume.mark_.found(!(superblock::STATE.get(*superblock) & superblock::STATE_CLEAN));
    return volume;
}

// Whether the volume's own journal lists transactions, with or without the superblock's flag that asks for their
// replay: their blocks are newer than the volume's, so what is read here would be stale, and a later replay would
// write them over anything changed here. The superblock is the one the volume is read by; a journal that cannot be
// read is the checker's to judge.
bool Ext2::journal_holds_transactions() {
    const auto superblock = cache_.read_at(superblock_copy_.value_or(superblock::POSITION), superblock::SIZE);
    if (!superblock || !(geometry_.compatible_features & superblock::COMPATIBLE_JOURNAL) ||
        superblock::JOURNAL_INODE.get(*superblock) != journal::INODE)
        return false;
    const auto journal = inode(journal::INODE);
    if (!journal)
        return false;
    const auto first = map_block(*journal, 0);
    if (!first || *first == 0)
        return false;
    const auto block = cache_.read(*first);
    return block && block->size() >= journal::START + sizeof(uint32_t) &&
           base::load_be<uint32_t>(*block, journal::MAGIC) == journal::MAGIC_VALUE &&
           base::load_be<uint32_t>(*block, journal::START) != 0;
}

Result<Capacity> Ext2::capacity() {
    const base::Bytes bytes = TRY(cache_.read_at(superblock::POSITION, superblock::SIZE));
    const uint32_t free_blocks = std::min(superblock::FREE_BLOCKS_COUNT.get(bytes), geometry_.blocks_count);
    return Capacity{geometry_.position_of(geometry_.blocks_count), geometry_.position_of(free_blocks)};
}

Result<void> Ext2::flush() {
    TRY(cache_.commit());
    return {};
}

Result<void> Ext2::commit() {
    if (!cache_.has_changes())
        return {};

    const uint32_t now = clock_();
    const base::MutableBytes bytes = TRY(modify_superblock());
    superblock::WRITE_TIME.set(bytes, now);
    superblock::GROUP_OF_COPY.set(bytes, 0);
    return flush();
}

// A power cut may keep a part of an operation: the free counts in the descriptors and the superblock without the
// bitmaps they count, or the reverse. So the superblock says that the volume is in use, on the disk before the first
// change of a mount, until `close`; a volume found in use (a cut, or another system that did not finish) gets its
// counts from its bitmaps before anything else is written, or a clean end would keep the stale ones.
Result<void> Ext2::open_for_writing() {
    const uint16_t state = superblock::STATE.get(TRY(cache_.read_at(superblock::POSITION, superblock::SIZE)));
    const bool left_whole = state & superblock::STATE_CLEAN;
    if (counts_trusted_ && !left_whole)
        return {};
    const Result<void> opened = [&]() -> Result<void> {
        if (!left_whole && !counts_trusted_)
            TRY(recount_summaries());
        superblock::STATE.set(TRY(modify_superblock()), state & ~superblock::STATE_CLEAN);
        return flush();
    }();
    if (!opened) {
        roll_back();
        return opened;
    }
    counts_trusted_ = true;
    if (left_whole)
        mark_.set();
    return {};
}

Result<void> Ext2::close() {
    if (geometry_.read_only)
        return {};
    TRY(flush());
    if (!mark_.ours())
        return {};
    const uint16_t state = superblock::STATE.get(TRY(cache_.read_at(superblock::POSITION, superblock::SIZE)));
    if (!(state & superblock::STATE_CLEAN)) {
        const Result<void> closed = [&]() -> Result<void> {
            superblock::STATE.set(TRY(modify_superblock()), state | superblock::STATE_CLEAN);
            return flush();
        }();
        if (!closed) {
            roll_back();
            return closed;
        }
    }
    mark_.cleared();
    return {};
}

// The free blocks and inodes of each group from its bitmaps, its directories from the inodes that its bitmap marks
// in use, and the volume's totals from the groups.
Result<void> Ext2::recount_summaries() {
    uint32_t free_blocks = 0;
    uint32_t free_inodes = 0;
    for (uint32_t number = 0; number < geometry_.group_count; ++number) {
        Group counted = TRY(group(number));
        const auto free_members = [&](Bitmap bitmap, BlockNumber holder) -> Result<uint32_t> {
            const base::Bytes bits = TRY(cache_.read(TRY(checked(holder))));
            uint32_t free_count = 0;
            for (uint32_t member = 0, end = members(bitmap, number); member < end; ++member)
                free_count += !test_bit(bits, member);
            return free_count;
        };
        const uint32_t group_free_blocks = TRY(free_members(Bitmap::Blocks, counted.block_bitmap));
        const std::vector<uint8_t> inode_bits{std::from_range, TRY(cache_.read(TRY(checked(counted.inode_bitmap))))};
        uint32_t group_free_inodes = 0;
        uint32_t directories = 0;
        for (uint32_t member = 0, end = members(Bitmap::Inodes, number); member < end; ++member) {
            if (!test_bit(inode_bits, member)) {
                ++group_free_inodes;
                continue;
            }
            const InodeNumber inode_number = first_member(Bitmap::Inodes, number) + member;
            if (const Result<Inode> found = inode(inode_number); found && !found->is_deleted() && found->is_directory())
                ++directories;
        }
        free_blocks += group_free_blocks;
        free_inodes += group_free_inodes;

        const Group stored = counted;
        counted.free_blocks = std::min<uint32_t>(group_free_blocks, UINT16_MAX);
        counted.free_inodes = std::min<uint32_t>(group_free_inodes, UINT16_MAX);
        counted.used_directories = std::min<uint32_t>(directories, UINT16_MAX);
        if (!(counted == stored))
            TRY(write_group(number, counted));
    }
    const base::Bytes totals = TRY(cache_.read_at(superblock::POSITION, superblock::SIZE));
    if (superblock::FREE_BLOCKS_COUNT.get(totals) != free_blocks ||
        superblock::FREE_INODES_COUNT.get(totals) != free_inodes) {
        const base::MutableBytes bytes = TRY(modify_superblock());
        superblock::FREE_BLOCKS_COUNT.set(bytes, free_blocks);
        superblock::FREE_INODES_COUNT.set(bytes, free_inodes);
    }
    return {};
}

void Ext2::roll_back() {
    cache_.roll_back();
    hint_ = {};
    last_folder_ = {};
    inode_tables_ = {};
    names_.clear();
}

Result<base::MutableBytes> Ext2::modify_superblock() {
    return TRY(cache_.modify_at(superblock::POSITION, superblock::SIZE));
}

uint64_t Ext2::descriptor_position(uint32_t number) const {
    return geometry_.position_of(geometry_.first_data_block + 1) + number * Group::SIZE;
}

Result<Group> Ext2::group(uint32_t number) {
    return Group::parse(TRY(cache_.read_at(descriptor_position(number), Group::SIZE)));
}

Result<void> Ext2::write_group(uint32_t number, const Group& group) {
    group.serialize(TRY(cache_.modify_at(descriptor_position(number), Group::SIZE)));
    forget_inode_table(number);
    return {};
}

void Ext2::forget_inode_table(uint32_t group) {
    if (InodeTable& known = inode_tables_[group % inode_tables_.size()]; known.group == group)
        known = {};
}

Result<void> Ext2::count_directories(InodeNumber number, int difference) {
    Group home = TRY(group(geometry_.group_of(number)));
    home.used_directories = adjusted(home.used_directories, difference);
    return write_group(geometry_.group_of(number), home);
}

// A block number from the disk may name neither the superblock nor anything outside the volume.
Result<BlockNumber> Ext2::checked(BlockNumber block) const {
    if (block <= geometry_.first_data_block || block >= geometry_.blocks_count)
        return std::unexpected(Error::Corrupt);
    return block;
}

// The byte position of an inode's record.
Result<uint64_t> Ext2::inode_location(InodeNumber number) {
    if (number == 0 || number > geometry_.inodes_count)
        return std::unexpected(Error::Corrupt);

    // Every inode read needs it, and it changes only with the group's descriptor.
    const uint32_t home = geometry_.group_of(number);
    InodeTable& known = inode_tables_[home % inode_tables_.size()];
    if (known.group != home || known.first == 0)
        known = {home, TRY(checked(TRY(group(home)).inode_table))};
    return geometry_.position_of(known.first) +
           uint64_t{(number - 1) % geometry_.inodes_per_group} * geometry_.inode_size;
}

Result<Inode> Ext2::inode(InodeNumber number) {
    return Inode::parse(TRY(cache_.read_at(TRY(inode_location(number)), geometry_.inode_size)));
}

Result<void> Ext2::write_inode(InodeNumber number, const Inode& inode) {
    inode.serialize(TRY(cache_.modify_at(TRY(inode_location(number)), geometry_.inode_size)));
    return {};
}

// Unlike `write_inode`, keeps nothing of the record's previous owner.
Result<void> Ext2::write_new_inode(InodeNumber number, const Inode& inode) {
    const base::MutableBytes record = TRY(cache_.modify_at(TRY(inode_location(number)), geometry_.inode_size));
    std::ranges::fill(record, 0);
    if (record.size() > CLASSIC_INODE_SIZE)
        Inode::EXTRA_SIZE.set(record, Inode::EXTRA_SIZE_VALUE);
    inode.serialize(record);
    return {};
}

Result<void> Ext2::change_inode(InodeNumber number, base::FunctionRef<void(Inode&)> change) {
    return transact([&]() -> Result<void> {
        Inode changed = TRY(inode(number));
        change(changed);
        changed.change_time = clock_();
        return write_inode(number, changed);
    });
}

// The block or inode that bit 0 of a group's bitmap stands for.
uint32_t Ext2::first_member(Bitmap bitmap, uint32_t group) const {
    return bitmap == Bitmap::Blocks ? geometry_.first_block_of(group) : group * geometry_.inodes_per_group + 1;
}

uint32_t Ext2::members(Bitmap bitmap, uint32_t group) const {
    if (bitmap == Bitmap::Blocks)
        return std::min(geometry_.blocks_per_group, geometry_.blocks_count - geometry_.first_block_of(group));

    const uint64_t before = uint64_t{group} * geometry_.inodes_per_group;
    return std::min<uint64_t>(geometry_.inodes_per_group,
                              base::saturating_sub<uint64_t>(geometry_.inodes_count, before));
}

uint32_t reserved_inodes(base::Bytes superblock) {
    const uint64_t blocks = superblock::BLOCKS_COUNT.get(superblock);
    const uint64_t inodes = superblock::INODES_COUNT.get(superblock);
    const uint64_t reserved = std::min<uint64_t>(superblock::RESERVED_BLOCKS_COUNT.get(superblock), blocks);
    return blocks == 0 ? 0 : static_cast<uint32_t>(base::div_ceil(inodes * reserved, blocks));
}

// Takes the first free block or inode, looking at the groups in turn from `start_group` on.
Result<uint32_t> Ext2::alloc_bit(Bitmap bitmap, uint32_t start_group) {
    if (may_take_reserve_ && !may_take_reserve_()) {
        const base::Bytes totals = TRY(cache_.read_at(superblock::POSITION, superblock::SIZE));
        const bool reserve_left =
            bitmap == Bitmap::Blocks
                ? superblock::FREE_BLOCKS_COUNT.get(totals) <= superblock::RESERVED_BLOCKS_COUNT.get(totals)
                : superblock::FREE_INODES_COUNT.get(totals) <= reserved_inodes(totals);
        if (reserve_left)
            return std::unexpected(Error::NoSpace);
    }
    for (uint64_t step = 0; step < geometry_.group_count; ++step) {
        if (const auto number = TRY(alloc_in_group(bitmap, (start_group + step) % geometry_.group_count)))
            return bitmap == Bitmap::Blocks ? checked(*number) : *number;
    }
    return std::unexpected(Error::NoSpace);
}

Result<std::optional<uint32_t>> Ext2::alloc_in_group(Bitmap bitmap, uint32_t number) {
    const bool blocks = bitmap == Bitmap::Blocks;
    const Group descriptor = TRY(group(number));
    if ((blocks ? descriptor.free_blocks : descriptor.free_inodes) == 0 && !in_use_)
        return std::nullopt;

    const base::Bytes bits = TRY(cache_.read(TRY(checked(blocks ? descriptor.block_bitmap : descriptor.inode_bitmap))));
    const uint32_t first = first_member(bitmap, number);
    const uint32_t end = members(bitmap, number);
    uint32_t member = first_clear_bit(bits, blocks && hint_.group == number ? hint_.member : 0, end);
    while (member < end && in_use_ && in_use_(bitmap, first + member))
        member = first_clear_bit(bits, member + 1, end);
    if (member >= end)
        return std::nullopt;

    TRY(flip_and_count(bitmap, number, member));
    if (blocks)
        hint_ = {number, member + 1};
    return first + member;
}

// Answers whether the block or inode was marked in use; if not, nothing changes.
Result<bool> Ext2::free_bit(Bitmap bitmap, uint32_t number) {
    const bool blocks = bitmap == Bitmap::Blocks;
    const uint32_t index = blocks ? TRY(checked(number)) - geometry_.first_data_block : number - 1;
    const uint32_t per_group = blocks ? geometry_.blocks_per_group : geometry_.inodes_per_group;

    const Group descriptor = TRY(group(index / per_group));
    const BlockNumber holder = TRY(checked(blocks ? descriptor.block_bitmap : descriptor.inode_bitmap));
    if (!test_bit(TRY(cache_.read(holder)), index % per_group))
        return false;

    TRY(flip_and_count(bitmap, index / per_group, index % per_group));
    // The search for a free block need not start further back than this one.
    if (blocks && hint_.group == index / per_group)
        hint_.member = std::min(hint_.member, index % per_group);
    return true;
}

// As `free_bit` for each block that is not 0, with one change of the bitmap, the group's count and the volume's for
// each run of blocks in the same group: a large file's blocks go back at a cost per block that does not grow.
Result<void> Ext2::free_blocks(std::span<const BlockNumber> blocks) {
    const uint32_t per_group = geometry_.blocks_per_group;
    for (size_t start = 0; start < blocks.size();) {
        if (blocks[start] == 0) {
            ++start;
            continue;
        }
        const uint32_t number = (TRY(checked(blocks[start])) - geometry_.first_data_block) / per_group;
        Group descriptor = TRY(group(number));
        const base::MutableBytes bits = TRY(cache_.modify(TRY(checked(descriptor.block_bitmap))));
        int freed = 0;
        for (; start < blocks.size(); ++start) {
            if (blocks[start] == 0)
                continue;
            const uint32_t index = TRY(checked(blocks[start])) - geometry_.first_data_block;
            if (index / per_group != number)
                break;
            const uint32_t member = index % per_group;
            if (!test_bit(bits, member))
                continue;
            flip_bit(bits, member);
            ++freed;
            if (hint_.group == number)
                hint_.member = std::min(hint_.member, member);
        }
        if (freed == 0)
            continue;
        const base::MutableBytes totals = TRY(modify_superblock());
        superblock::FREE_BLOCKS_COUNT.set(totals, adjusted(superblock::FREE_BLOCKS_COUNT.get(totals), freed));
        descriptor.free_blocks = adjusted(descriptor.free_blocks, freed);
        TRY(write_group(number, descriptor));
    }
    return {};
}

// Turns one bit over, and follows it with the free counts of the volume and the group.
Result<void> Ext2::flip_and_count(Bitmap bitmap, uint32_t number, uint32_t member) {
    const bool blocks = bitmap == Bitmap::Blocks;
    Group descriptor = TRY(group(number));

    const base::MutableBytes bits = TRY(cache_.modify(blocks ? descriptor.block_bitmap : descriptor.inode_bitmap));
    const int difference = test_bit(bits, member) ? +1 : -1;
    flip_bit(bits, member);

    const base::MutableBytes totals = TRY(modify_superblock());
    const auto total = blocks ? superblock::FREE_BLOCKS_COUNT : superblock::FREE_INODES_COUNT;
    total.set(totals, adjusted(total.get(totals), difference));

    uint16_t& count = blocks ? descriptor.free_blocks : descriptor.free_inodes;
    count = adjusted(count, difference);
    return write_group(number, descriptor);
}

} // namespace fs::ext2
