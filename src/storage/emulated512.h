// 512-byte sectors over a disk whose own blocks are larger.
#pragma once

#include "base/math.h"
#include "sched/mutex.h"
#include "storage/unaligned.h"

namespace storage {

class Emulated512 final : public BlockDevice {
public:
    explicit Emulated512(DeviceHandle inner) : inner_(std::move(inner)) {}

    std::string name() const override { return inner_->name(); }
    uint64_t sectors() const override { return base::saturating_mul(inner_->sectors(), block_size() / SECTOR_SIZE); }

    Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override {
        const uint64_t position = TRY_OR(base::checked_mul(lba, SECTOR_SIZE), "read beyond end of disk");
        return read_unaligned(*inner_, block_size(), position, buffer);
    }

    Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override {
        const uint64_t position = TRY_OR(base::checked_mul(lba, SECTOR_SIZE), "write beyond end of disk");
        const auto writing = write_lock_.lock();
        return write_unaligned(*inner_, block_size(), position, bytes);
    }

    std::string model() const override { return inner_->model(); }
    bool removable() const override { return inner_->removable(); }
    uint64_t block_size() const override { return inner_->block_size(); }

private:
    DeviceHandle inner_;

    // Two writes into the same block must not lose each other's bytes.
    sched::mutex::Mutex<> write_lock_;
};

} // namespace storage
