// The interface of every disk and partition. Devices are shared: one lives until its last holder lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

// One write of a group that may reach the disk in any order. Pieces that follow each other on the disk go as one
// transfer, so a caller need not join them.
struct Piece {
    uint64_t lba;
    std::span<const uint8_t> bytes;

    uint64_t end() const { return lba + bytes.size() / SECTOR_SIZE; }
};

// Calls `send` once for each stretch of pieces that follow each other on the disk, with their bytes joined. Pieces
// count in 512-byte sectors, as every registered device does.
template <class Send>
Result<void> send_joined(std::span<const Piece> pieces, Send&& send) {
    while (!pieces.empty()) {
        size_t count = 1;
        while (count < pieces.size() && pieces[count].lba == pieces[count - 1].end())
            ++count;
        if (count == 1) {
            TRY(send(pieces.front().lba, pieces.front().bytes));
        } else {
            std::vector<uint8_t> joined;
            for (const Piece& piece : pieces.first(count))
                joined.append_range(piece.bytes);
            TRY(send(pieces.front().lba, std::span<const uint8_t>{joined}));
        }
        pieces = pieces.subspan(count);
    }
    return {};
}

// Whether the pieces make one stretch of the disk.
inline bool one_stretch(std::span<const Piece> pieces) {
    for (size_t index = 1; index < pieces.size(); ++index) {
        if (pieces[index].lba != pieces[index - 1].end())
            return false;
    }
    return !pieces.empty();
}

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
        return send_joined(pieces,
                           [&](uint64_t lba, std::span<const uint8_t> bytes) { return write_unflushed(lba, bytes); });
    }

    // Like `write_together`, but returns only once every piece is on the disk's media, as `write` does. Only these
    // pieces: a disk that can mark each write to bypass its cache does so, and a write made earlier with
    // `write_unflushed` may then still wait in the cache. Without that, the disk empties its cache at the end.
    virtual Result<void> write_durably(std::span<const Piece> pieces) {
        if (one_stretch(pieces))
            return send_joined(pieces, [&](uint64_t lba, std::span<const uint8_t> bytes) { return write(lba, bytes); });
        TRY(write_together(pieces));
        return write(0, {});
    }
};

// Whether `count` units from `lba` on lie inside a device of `size` units. Safe for any input.
constexpr bool fits(uint64_t lba, uint64_t count, uint64_t size) {
    return lba <= size && count <= size - lba;
}

} // namespace storage
