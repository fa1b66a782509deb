#include "fs/block_cache.h"

#include <algorithm>

#include "base/try.h"

namespace fs {
namespace {

constexpr size_t MAX_RUN_BYTES = 32 * 1024;
constexpr size_t ZERO_CHUNK_BYTES = 64 * 1024;

// An operation that changes more than this, such as freeing hundreds of gigabytes, is committed in pieces.
constexpr size_t MAX_OPERATION_BYTES = 8 * 1024 * 1024;

// The next piece of a transfer: either a part of one block, or as many whole blocks as remain.
size_t piece_length(uint64_t position, size_t remaining, size_t block_size) {
    const size_t within = position % block_size;
    if (within != 0 || remaining < block_size)
        return std::min(remaining, block_size - within);
    return remaining - remaining % block_size;
}

} // namespace

constinit SharedCache SHARED_CACHE;

BlockCache::BlockCache(std::shared_ptr<Device> device, const Shape& shape)
    : device_(std::move(device)), shape_(shape) {}

Result<std::span<const uint8_t>> BlockCache::read(uint64_t block) {
    return TRY(fetch(block))->bytes;
}

Result<std::span<uint8_t>> BlockCache::modify(uint64_t number) {
    TRY(limit_operation());
    Block& block = *TRY(fetch(number));
    if (block.change == Change::None) {
        block.before = block.bytes;
        block.change = Change::Modified;
        changed_.push_back(number);
    }
    return block.bytes;
}

Result<std::span<uint8_t>> BlockCache::claim(uint64_t number) {
    if (number >= shape_.block_count)
        return std::unexpected(FsError::Corrupt);
    TRY(limit_operation());

    Block* cached = find(number);
    Block& block = cached ? *cached : insert(number);
    std::ranges::fill(block.bytes, 0);
    block.contents = false;
    if (block.change == Change::None) {
        block.change = Change::Claimed;
        changed_.push_back(number);
    }
    return block.bytes;
}

Result<std::span<const uint8_t>> BlockCache::read_at(uint64_t position, size_t length) {
    return TRY(read(position / shape_.block_size)).subspan(position % shape_.block_size, length);
}

Result<std::span<uint8_t>> BlockCache::modify_at(uint64_t position, size_t length) {
    return TRY(modify(position / shape_.block_size)).subspan(position % shape_.block_size, length);
}

Result<std::span<uint8_t>> BlockCache::modify_allocation_at(uint64_t position, size_t length) {
    const std::span<uint8_t> bytes = TRY(modify_at(position, length));
    find(position / shape_.block_size)->allocation = true;
    return bytes;
}

Result<void> BlockCache::read_data(uint64_t position, std::span<uint8_t> buffer) {
    while (!buffer.empty()) {
        const size_t length = piece_length(position, buffer.size(), shape_.block_size);
        if (length < shape_.block_size) {
            std::ranges::copy(TRY(read_at(position, length)), buffer.begin());
            find(position / shape_.block_size)->contents = true;
            make_way(position / shape_.block_size);
        } else
            TRY(read_blocks(position / shape_.block_size, buffer.first(length)));

        position += length;
        buffer = buffer.subspan(length);
    }
    return {};
}

Result<void> BlockCache::write_data(uint64_t position, std::span<const uint8_t> bytes) {
    any_order_ = true;
    return store(position, bytes);
}

Result<void> BlockCache::store(uint64_t position, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const size_t length = piece_length(position, bytes.size(), shape_.block_size);
        if (length < shape_.block_size) {
            std::ranges::copy(bytes.first(length), TRY(modify_at(position, length)).begin());
            find(position / shape_.block_size)->contents = true;
        } else
            TRY(write_blocks(position / shape_.block_size, bytes.first(length)));

        position += length;
        bytes = bytes.subspan(length);
    }
    return {};
}

Result<void> BlockCache::zero_data(uint64_t position, uint64_t length) {
    const std::vector<uint8_t> zeros(std::min<uint64_t>(length, ZERO_CHUNK_BYTES));
    while (length > 0) {
        const size_t chunk = std::min<uint64_t>(length, ZERO_CHUNK_BYTES - position % shape_.block_size);
        TRY(store(position, std::span{zeros}.first(chunk)));
        position += chunk;
        length -= chunk;
    }
    return {};
}

Result<void> BlockCache::commit() {
    TRY(repair_disk());
    TRY(write_back(Change::Claimed));
    TRY(write_back(Change::Modified));
    if (flush_owed_)
        TRY(send(0, {}, Flush::Now));

    any_order_ = false;
    for (const uint64_t number : std::exchange(changed_, {})) {
        Block& block = *find(number);
        block.before = std::vector<uint8_t>{};
        block.change = Change::None;
        block.disk_differs = false;
        block.allocation = false;
        if (block.contents)
            make_way(number);
    }
    return {};
}

// A file's contents give way to what the volume keeps about its files: a block of them that the cache holds is the
// next to go, unless it is used again first. So writing many small files does not push out their inodes and folders.
void BlockCache::make_way(uint64_t number) {
    if (const auto found = locate(number); found && (*found)->contents && (*found)->change == Change::None)
        blocks_.splice(blocks_.end(), blocks_, *found);
}

void BlockCache::roll_back() {
    any_order_ = false;

    // Last change first, so that the disk passes through the same states as before, backwards.
    while (!changed_.empty()) {
        Block& block = *find(changed_.back());
        changed_.pop_back();
        if (block.change == Change::Claimed) {
            drop(block.number);
            continue;
        }

        block.bytes = std::exchange(block.before, {});
        block.change = Change::None;
        block.allocation = false;
        if (block.disk_differs && !std::ranges::contains(unsynced_, block.number))
            unsynced_.push_back(block.number);
    }

    // The caller already has an error to report, and what fails here stays marked.
    (void)repair_disk();
}

// Puts back what failed operations left on the disk, each block that the disk will take even where another fails.
// Nothing new is written before this has succeeded.
Result<void> BlockCache::repair_disk() {
    Result<void> result;
    std::vector<uint64_t> left;
    for (const uint64_t number : unsynced_) {
        Block* block = find(number);
        if (!block || block->change == Change::Claimed)
            continue;
        const bool modified = block->change == Change::Modified;
        Block old{block->number, modified ? block->before : block->bytes};
        if (auto written = write_run(std::array{&old}); !written) {
            left.push_back(number);
            result = std::move(written);
            continue;
        }
        block->disk_differs = false;
    }
    unsynced_ = std::move(left);
    return result;
}

Result<void> BlockCache::limit_operation() {
    return changed_.size() * shape_.block_size < MAX_OPERATION_BYTES ? Result<void>{} : commit();
}

// The ordered index costs a walk down a tree, so the blocks found lately are looked up in a table first.
std::optional<BlockCache::Blocks::iterator> BlockCache::locate(uint64_t number) {
    Recent& recent = recent_[number % recent_.size()];
    if (recent.number == number)
        return recent.at;

    const auto found = index_.find(number);
    if (found == index_.end())
        return std::nullopt;
    recent = {number, found->second};
    return found->second;
}

BlockCache::Block* BlockCache::find(uint64_t number) {
    const std::optional<Blocks::iterator> found = locate(number);
    if (!found)
        return nullptr;
    Block& block = **found;
    return &block;
}

Result<BlockCache::Block*> BlockCache::fetch(uint64_t number) {
    if (!blocks_.empty() && blocks_.front().number == number)
        return &blocks_.front();
    if (number >= shape_.block_count)
        return std::unexpected(FsError::Corrupt);

    auto found = locate(number);
    if (!found) {
        // A bad sector further on must not fail the block that was asked for.
        const size_t count = std::min<uint64_t>(shape_.read_ahead, shape_.block_count - number);
        if (count == 1 || !load(number, count))
            TRY(load(number, 1));
        found = locate(number);
    }

    blocks_.splice(blocks_.begin(), blocks_, *found);
    return &blocks_.front();
}

Result<void> BlockCache::load(uint64_t first, size_t count) {
    std::vector<uint8_t> bytes(count * shape_.block_size);
    if (!device_->read(sector_of(first), bytes))
        return std::unexpected(FsError::Io);

    // Backwards, so that the wanted block is the last to arrive and cannot be pushed out by the others.
    for (size_t i = count; i-- > 0;) {
        if (!find(first + i))
            std::ranges::copy(std::span{bytes}.subspan(i * shape_.block_size, shape_.block_size),
                              insert(first + i).bytes.begin());
    }
    return {};
}

BlockCache::Block& BlockCache::insert(uint64_t number) {
    const size_t pinned = changed_.size() + unsynced_.size();
    while (blocks_.size() >= shape_.capacity + pinned && !may_grow()) {
        if (blocks_.back().must_stay())
            blocks_.splice(blocks_.begin(), blocks_, std::prev(blocks_.end()));
        else
            drop(blocks_.back().number);
    }

    blocks_.push_front({number, std::vector<uint8_t>(shape_.block_size)});
    index_.emplace(number, blocks_.begin());
    recent_[number % recent_.size()] = {number, blocks_.begin()};
    account();
    return blocks_.front();
}

void BlockCache::drop(uint64_t number) {
    if (Recent& recent = recent_[number % recent_.size()]; recent.number == number)
        recent = {};
    const auto found = index_.find(number);
    blocks_.erase(found->second);
    index_.erase(found);
    account();
}

bool BlockCache::may_grow() const {
    const auto memory_is_short = SHARED_CACHE.memory_is_short.load();
    if (memory_is_short && memory_is_short())
        return false;
    return SHARED_CACHE.held_bytes + cost_of_block() <= SHARED_CACHE.budget_bytes;
}

void BlockCache::account() {
    beyond_capacity_.set(blocks_.size() > shape_.capacity ? (blocks_.size() - shape_.capacity) * cost_of_block() : 0);
    all_.set(blocks_.size() * cost_of_block());
}

Result<void> BlockCache::read_blocks(uint64_t first, std::span<uint8_t> buffer) {
    const uint64_t count = buffer.size() / shape_.block_size;
    if (!storage::fits(first, count, shape_.block_count))
        return std::unexpected(FsError::Corrupt);
    if (!device_->read(sector_of(first), buffer))
        return std::unexpected(FsError::Io);

    for (auto at = index_.lower_bound(first); at != index_.end() && at->first < first + count; ++at) {
        if (at->second->must_stay())
            std::ranges::copy(at->second->bytes, buffer.subspan((at->first - first) * shape_.block_size).begin());
    }
    return {};
}

Result<void> BlockCache::write_blocks(uint64_t first, std::span<const uint8_t> bytes) {
    const uint64_t count = bytes.size() / shape_.block_size;
    if (!storage::fits(first, count, shape_.block_count))
        return std::unexpected(FsError::Corrupt);
    TRY(repair_disk());

    for (auto at = index_.lower_bound(first); at != index_.end() && at->first < first + count;) {
        Block& block = *(at++)->second;
        const auto fresh = bytes.subspan((block.number - first) * shape_.block_size, shape_.block_size);
        if (block.must_stay())
            std::ranges::copy(fresh, block.bytes.begin());
        else
            drop(block.number);
    }

    return send(first, bytes, any_order_ ? Flush::Later : Flush::Now);
}

// Neighbours on the disk that follow each other in the list share one device write. Where the order does not
// matter, the list is in the disk's order, and its writes go to the disk together before it empties its cache.
Result<void> BlockCache::write_back(Change kind) {
    std::vector<Block*> order;
    for (const uint64_t number : changed_) {
        Block* block = find(number);
        if (block->change == kind && block->bytes != block->before)
            order.push_back(block);
    }
    if (any_order_) {
        std::ranges::sort(order, {}, &Block::number);
        // Where the order is free, what records the use of clusters still reaches the media first.
        const auto rest = std::ranges::stable_partition(order, &Block::allocation);
        if (!rest.empty() && rest.begin() != order.begin()) {
            TRY(write_in_runs(std::span{order.begin(), rest.begin()}));
            order.erase(order.begin(), rest.begin());
        }
    }
    return write_in_runs(order);
}

Result<void> BlockCache::write_in_runs(std::span<Block* const> order) {
    std::vector<std::span<Block* const>> runs;
    std::span<Block* const> blocks = order;
    const size_t longest = std::max<size_t>(MAX_RUN_BYTES / shape_.block_size, 1);
    while (!blocks.empty()) {
        const uint64_t first = blocks.front()->number;
        size_t length = 1;
        while (length < std::min(blocks.size(), longest) && blocks[length]->number == first + length &&
               is_mirrored(first + length) == is_mirrored(first))
            ++length;
        runs.push_back(blocks.first(length));
        blocks = blocks.subspan(length);
    }

    if (any_order_ && runs.size() > 1)
        return write_together(runs);
    for (const auto run : runs)
        TRY(write_run(run));
    return {};
}

// Each block is a piece of its own: the disk sends neighbours as one transfer, without a copy to join them.
void BlockCache::add_pieces(std::span<Block* const> run, uint32_t copy, std::vector<storage::Piece>& pieces) {
    for (Block* block : run) {
        block->disk_differs = true;
        pieces.push_back({sector_of(block->number + copy * shape_.mirror.length), block->bytes});
    }
}

Result<void> BlockCache::write_together(std::span<const std::span<Block* const>> runs) {
    std::vector<storage::Piece> pieces;
    for (const auto run : runs) {
        for (uint32_t copy = 0; copy < copies_of(run.front()->number); ++copy)
            add_pieces(run, copy, pieces);
    }
    return send_durably(pieces);
}

// The copies of mirrored blocks one after the other, each on the media before the next is written.
Result<void> BlockCache::write_run(std::span<Block* const> run) {
    for (uint32_t copy = 0; copy < copies_of(run.front()->number); ++copy) {
        std::vector<storage::Piece> pieces;
        add_pieces(run, copy, pieces);
        TRY(send_durably(pieces));
    }
    return {};
}

Result<void> BlockCache::send(uint64_t first, std::span<const uint8_t> bytes, Flush flush) {
    if (flush == Flush::Now && !bytes.empty())
        return send_durably(std::array{storage::Piece{sector_of(first), bytes}});

    const bool later = flush == Flush::Later;
    const bool sent =
        later ? device_->write_unflushed(sector_of(first), bytes) : device_->write(sector_of(first), bytes);
    flush_owed_ = later || !sent;
    if (!sent)
        return std::unexpected(FsError::Io);
    return {};
}

// Writes that bypass the disk's cache leave in it what went before them, so those are followed by a flush instead.
Result<void> BlockCache::send_durably(std::span<const storage::Piece> pieces) {
    const bool owed = std::exchange(flush_owed_, true);
    if (!(owed ? device_->Device::write_durably(pieces) : device_->write_durably(pieces)))
        return std::unexpected(FsError::Io);
    flush_owed_ = false;
    return {};
}

} // namespace fs
