// The interface of every disk and partition. Devices are shared: one lives until its last holder lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/try.h"

namespace storage {

// Registered devices are addressed in sectors of this size, whatever their hardware uses.
inline constexpr uint64_t SECTOR_SIZE = 512;

// Failures are fixed English texts, which every layer passes up unchanged.
using base::Result;

class BlockDevice;
using DeviceHandle = std::shared_ptr<BlockDevice>;

// A stretch of a whole disk. The pointer only tells disks apart and is never followed.
struct Placement {
    const BlockDevice* disk;
    uint64_t start;
    uint64_t length;

    bool overlaps(const Placement& other) const {
        return disk == other.disk && start < other.start + other.length && other.start < start + length;
    }
};

// One write of a group that may reach the disk in any order.
struct Piece {
    uint64_t lba;
    std::span<const uint8_t> bytes;
};

// A driver's device counts `sectors` and `lba` in units of `block_size`. `register_disk` wraps it where needed, so
// that everything in a registry counts in 512-byte sectors.
class BlockDevice {
public:
    virtual ~BlockDevice() = default;

    // Unique in the system, such as "sata0" or "usb1p2". Takes no lock and does no I/O.
    virtual std::string name() const = 0;
    virtual uint64_t sectors() const = 0;

    // Transfers are synchronous and move a whole number of units.
    virtual Result<void> read(uint64_t lba, std::span<uint8_t> buffer) = 0;
    virtual Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) = 0;

    virtual std::string model() const = 0;
    virtual bool removable() const = 0;

    // The hardware's own block size, also when asked through a wrapper or a partition.
    virtual uint64_t block_size() const = 0;

    virtual Placement placement() const { return {this, 0, sectors()}; }

    // Like `write`, but a disk that empties its cache after every write may leave that to the next one.
    virtual Result<void> write_unflushed(uint64_t lba, std::span<const uint8_t> bytes) { return write(lba, bytes); }

    // Writes every piece as `write_unflushed` does, and returns once all of them have been written. They may arrive
    // in any order, so a disk that can have several commands under way issues them at once. The first error is
    // returned, and then any of the pieces may or may not have been written.
    virtual Result<void> write_together(std::span<const Piece> pieces) {
        for (const Piece& piece : pieces)
            TRY(write_unflushed(piece.lba, piece.bytes));
        return {};
    }

    // Like `write_together`, but returns only once every piece is on the disk's media, as `write` does. Only these
    // pieces: a disk that can mark each write to bypass its cache does so, and a write made earlier with
    // `write_unflushed` may then still wait in the cache. Without that, the disk empties its cache at the end.
    virtual Result<void> write_durably(std::span<const Piece> pieces) {
        if (pieces.size() == 1)
            return write(pieces.front().lba, pieces.front().bytes);
        TRY(write_together(pieces));
        return write(0, {});
    }
};

// Whether `count` units from `lba` on lie inside a device of `size` units. Safe for any input.
constexpr bool fits(uint64_t lba, uint64_t count, uint64_t size) {
    return lba <= size && count <= size - lba;
}

} // namespace storage
