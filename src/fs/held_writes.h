// Writes held in memory in front of a disk, so that a repair reaches the disk whole or not at all. Whoever reads
// through it sees the held writes over the disk's contents. Its owner serialises all calls.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "fs/device.h"
#include "fs/error.h"

namespace fs {

class HeldWrites final : public Device {
public:
    // Past this much, a write fails and the whole of what is held is to be let go of.
    static constexpr uint64_t LIMIT_BYTES = uint64_t{64} << 20;

    explicit HeldWrites(std::shared_ptr<Device> disk, uint64_t limit_bytes = LIMIT_BYTES)
        : disk_(std::move(disk)), limit_sectors_(limit_bytes / SECTOR_SIZE) {}

    uint64_t sectors() const override { return disk_->sectors(); }
    bool read(uint64_t sector, std::span<uint8_t> buffer) override;
    bool write(uint64_t sector, std::span<const uint8_t> bytes) override;
    bool write_unflushed(uint64_t sector, std::span<const uint8_t> bytes) override;
    bool write_together(std::span<const storage::Piece> pieces) override;

    // A write failed because it would have held more than the limit, or more than the machine can spare.
    bool overflowed() const { return overflowed_; }
    uint64_t held_sectors() const { return held_.size(); }

    // Writes what is held to the disk and passes every later write straight on. Sectors go out in the steps that
    // the writer's flushing writes marked, each sector in the step of its last write, with the disk's cache emptied
    // after each step, so that the order in which the writer meant them to reach the disk is kept between steps.
    // Where the disk fails, what is not yet written stays held and is read from memory.
    Result<void> release();

private:
    struct Sector {
        uint64_t step; // The flushing writes before its last write.
        std::array<uint8_t, SECTOR_SIZE> bytes;
    };

    bool hold(uint64_t sector, std::span<const uint8_t> bytes);
    bool pass_on(uint64_t sector, std::span<const uint8_t> bytes, bool flush);
    void forget(uint64_t sector, size_t bytes);

    std::shared_ptr<Device> disk_;
    uint64_t limit_sectors_;
    std::map<uint64_t, Sector> held_;
    uint64_t step_ = 0;
    bool overflowed_ = false;
    bool released_ = false;
};

} // namespace fs
