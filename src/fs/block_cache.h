// The cache through which all three drivers reach their volume, and the reason why a failed operation has no effect.
//
// An operation changes blocks in memory only. When it succeeds they are written before it returns; when it fails, or
// writing them does, they get their old contents back. Old contents that could not be put back on the disk stay marked
// and go out with the next operation. No access can leave the volume. The volume's mutex guards all of this.
#pragma once

#include <array>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fs/device.h"
#include "fs/error.h"

namespace fs {

// Every volume's cache keeps up to its own `capacity` blocks, and beyond that takes from one budget that all of them
// share, so that a machine with memory to spare keeps a large directory's metadata in memory. The kernel sets the
// budget from the machine's memory. While `memory_is_short` says so, no cache grows past its own capacity, and each
// gives back what it holds beyond it at its next miss. The budget is 0 until it is set: a cache keeps its capacity.
struct SharedCache {
    std::atomic<uint64_t> budget_bytes{0};
    std::atomic<uint64_t> held_bytes{0};  // what the caches hold beyond their own capacities, with its bookkeeping
    std::atomic<uint64_t> total_bytes{0}; // all that they hold, their own capacities too
    std::atomic<bool (*)()> memory_is_short{nullptr};
};

extern SharedCache SHARED_CACHE;

class BlockCache {
public:
    // Blocks that the volume stores several times in a row, as FAT32 does its allocation table.
    struct Mirror {
        uint64_t first = 0;
        uint64_t length = 0;
        uint32_t copies = 1;
    };

    struct Shape {
        size_t block_size;
        uint64_t block_count;
        size_t capacity;   // Blocks kept; the least recently used goes first.
        size_t read_ahead; // Blocks fetched on a miss.
        Mirror mirror = {};
    };

    BlockCache(std::shared_ptr<Device> device, const Shape& shape);

    // The bytes that these three return stay valid until the next call on the cache.
    Result<std::span<const uint8_t>> read(uint64_t block);
    Result<std::span<uint8_t>> modify(uint64_t block);
    // A zeroed block that was free until this operation, so its old contents are neither read nor restored.
    Result<std::span<uint8_t>> claim(uint64_t block);

    // The same for a record at a byte position. It must not cross a block boundary.
    Result<std::span<const uint8_t>> read_at(uint64_t position, size_t length);
    Result<std::span<uint8_t>> modify_at(uint64_t position, size_t length);
    // The same for a record of what is in use, an allocation table or bitmap. Where an operation's changes settle in
    // any order, these still reach the media before the rest, which points into them: no entry is then on the disk
    // before the clusters it names are marked as its own.
    Result<std::span<uint8_t>> modify_allocation_at(uint64_t position, size_t length);

    // File contents at a byte position. Whole blocks bypass the cache, so writing them cannot be undone.
    Result<void> read_data(uint64_t position, std::span<uint8_t> buffer);
    Result<void> write_data(uint64_t position, std::span<const uint8_t> bytes);
    Result<void> zero_data(uint64_t position, uint64_t length);

    // Writes every change: claimed blocks first, so that nothing on the disk ever points at garbage, then the
    // others in the order they were first changed. A failure is to be followed by `roll_back`, which puts back every
    // block that the disk will still take.
    //
    // The disk empties its own cache after each step, to keep that order through a power cut, unless the operation
    // lets its changes settle in any order.
    Result<void> commit();

    // Lets the changes of the running operation reach the disk in any order once its claimed blocks are there, so
    // that neighbours share one write and the disk empties its cache only after the claimed blocks, after the records
    // of what is in use (which what points into them must follow) and at the end.
    // For an operation of which any part that a power cut keeps leaves what a check mends: one that stores file
    // contents or adds an entry, or one that gives back what nothing can take before it ends. Storing file contents
    // implies it.
    void settle_in_any_order() { any_order_ = true; }
    void roll_back();
    bool has_changes() const { return !changed_.empty(); }

    // Runs `change` as one operation that takes effect wholly or not at all.
    template <class Change>
    auto transact(Change&& change) -> decltype(change()) {
        auto result = change();
        if (result) {
            const auto committed = commit();
            if (committed)
                return result;
            result = std::unexpected(committed.error());
        }
        roll_back();
        return result;
    }

private:
    // What one cache adds to a count of all caches; it goes back when the cache does.
    class Share {
    public:
        explicit Share(std::atomic<uint64_t>& count) : count_(&count) {}
        Share(Share&& other) noexcept : count_(other.count_), bytes_(std::exchange(other.bytes_, 0)) {}
        Share& operator=(Share&& other) noexcept {
            std::swap(count_, other.count_);
            std::swap(bytes_, other.bytes_);
            return *this;
        }
        ~Share() { set(0); }

        void set(uint64_t bytes) {
            *count_ += bytes - bytes_; // wraps to a subtraction when it shrinks
            bytes_ = bytes;
        }

    private:
        std::atomic<uint64_t>* count_;
        uint64_t bytes_ = 0;
    };

    enum class Change : uint8_t { None, Modified, Claimed };
    enum class Flush : bool { Later, Now };

    struct Block {
        uint64_t number;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> before = {}; // The old contents while `change` is `Modified`.
        Change change = Change::None;
        bool disk_differs = false; // The disk may not hold the old contents: a failed operation wrote here.
        bool contents = false;     // It holds part of a file, written or read in pieces smaller than a block.
        bool allocation = false;   // It records what is in use, and the running operation changed it.

        bool must_stay() const { return change != Change::None || disk_differs; }
    };
    using Blocks = std::list<Block>;

    // A block lately found, by its number; the list's positions stay valid while the block is cached.
    struct Recent {
        uint64_t number = UINT64_MAX;
        Blocks::iterator at = {};
    };
    static constexpr size_t RECENT = 512;

    std::optional<Blocks::iterator> locate(uint64_t number);
    Result<Block*> fetch(uint64_t number);
    Result<void> load(uint64_t first, size_t count);
    Block& insert(uint64_t number);
    Block* find(uint64_t number);
    void make_way(uint64_t number);
    void drop(uint64_t number);
    bool may_grow() const;
    void account();
    // A block's bytes and what the cache keeps to find it: its place in the list and in the index.
    size_t cost_of_block() const { return shape_.block_size + BOOKKEEPING_BYTES; }

    static constexpr size_t BOOKKEEPING_BYTES = 128;
    Result<void> limit_operation();

    Result<void> read_blocks(uint64_t first, std::span<uint8_t> buffer);
    Result<void> store(uint64_t position, std::span<const uint8_t> bytes);
    Result<void> write_blocks(uint64_t first, std::span<const uint8_t> bytes);
    Result<void> write_back(Change kind);
    Result<void> write_in_runs(std::span<Block* const> order);
    Result<void> write_run(std::span<Block* const> run);
    void add_pieces(std::span<Block* const> run, uint32_t copy, std::vector<storage::Piece>& pieces);
    uint32_t copies_of(uint64_t number) const { return is_mirrored(number) ? shape_.mirror.copies : 1; }
    Result<void> write_together(std::span<const std::span<Block* const>> runs);
    Result<void> send(uint64_t first, std::span<const uint8_t> bytes, Flush flush);
    Result<void> send_durably(std::span<const storage::Piece> pieces);
    Result<void> repair_disk();

    bool is_mirrored(uint64_t number) const { return number - shape_.mirror.first < shape_.mirror.length; }
    uint64_t sector_of(uint64_t number) const { return number * (shape_.block_size / SECTOR_SIZE); }

    std::shared_ptr<Device> device_;
    Shape shape_;
    Blocks blocks_; // The most recently used first.
    std::map<uint64_t, Blocks::iterator> index_;
    std::array<Recent, RECENT> recent_{};
    std::vector<uint64_t> changed_;  // By the running operation, in order.
    std::vector<uint64_t> unsynced_; // Restored in memory but not yet on the disk.
    bool any_order_ = false;         // Of the running operation.
    bool flush_owed_ = false;
    Share beyond_capacity_{SHARED_CACHE.held_bytes};
    Share all_{SHARED_CACHE.total_bytes};
};

} // namespace fs
