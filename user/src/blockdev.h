// A disk or partition, written directly through its file in /dev.
#pragma once

#include <array>

#include "fs/device.h"
#include "fs/ext2/error.h"
#include "user/src/fs.h"

namespace kovra::blockdev {

// Positions count units of 512 bytes, whatever the size of the device's own sectors.
constexpr uint64_t UNIT = storage::SECTOR_SIZE;

class BlockFile final : public ::fs::Device {
public:
    // Takes "sata0p1" or "/dev/sata0p1". Anything that is not a device gives NoDevice.
    static Result<BlockFile> open(std::string_view name);

    BlockFile(fs::File file, uint64_t sectors, uint64_t sector_size)
        : file_(std::move(file)), sectors_(sectors), sector_size_(sector_size) {}

    uint64_t sectors() const override { return sectors_; }
    uint64_t sector_size() const { return sector_size_; }
    uint64_t units_per_sector() const { return sector_size_ / UNIT; }

    // Each write is a seek and a write for every piece, so a second write that began before the first had ended
    // would put its pieces in the other's places. That is a bug of ours, and a panic.
    Result<> write_at(uint64_t lba, base::Bytes bytes) const;
    Result<> zero(uint64_t lba, uint64_t units) const;

    bool read(uint64_t lba, base::MutableBytes buffer) override;
    bool write(uint64_t lba, base::Bytes bytes) override { return write_at(lba, bytes).has_value(); }

private:
    fs::File file_;
    uint64_t sectors_;
    uint64_t sector_size_;
    mutable bool writing_ = false;
};

// For GUIDs and serial numbers: different each time, but no secret.
std::array<uint8_t, 16> random16();

::fs::ext2::Result<> format_ext2(BlockFile& partition);

} // namespace kovra::blockdev
