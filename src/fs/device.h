// What a file-system driver needs of the storage below it.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "storage/block_device.h"

namespace fs {

using storage::SECTOR_SIZE;

// Addressed in 512-byte sectors. A transfer moves the whole buffer or reports failure.
class Device {
public:
    virtual ~Device() = default;

    virtual uint64_t sectors() const = 0;
    [[nodiscard]] virtual bool read(uint64_t sector, std::span<uint8_t> buffer) = 0;
    [[nodiscard]] virtual bool write(uint64_t sector, std::span<const uint8_t> bytes) = 0;

    // The bytes may wait in the disk's own cache until the next `write`.
    [[nodiscard]] virtual bool write_unflushed(uint64_t sector, std::span<const uint8_t> bytes) {
        return write(sector, bytes);
    }

    // Several such writes, which may arrive in any order: a disk that can, has them under way at once.
    [[nodiscard]] virtual bool write_together(std::span<const storage::Piece> pieces) {
        for (const storage::Piece& piece : pieces) {
            if (!write_unflushed(piece.lba, piece.bytes))
                return false;
        }
        return true;
    }

    // Several writes in any order, all on the media when it returns; writes made before with `write_unflushed` may
    // still be in the disk's cache.
    [[nodiscard]] virtual bool write_durably(std::span<const storage::Piece> pieces) {
        return write_together(pieces) && write(0, {});
    }
};

// A registered disk or partition in that role.
class Disk final : public Device {
public:
    explicit Disk(storage::DeviceHandle device) : device_(std::move(device)) {}

    uint64_t sectors() const override { return device_->sectors(); }
    bool read(uint64_t sector, std::span<uint8_t> buffer) override { return device_->read(sector, buffer).has_value(); }
    bool write(uint64_t sector, std::span<const uint8_t> bytes) override {
        return device_->write(sector, bytes).has_value();
    }
    bool write_unflushed(uint64_t sector, std::span<const uint8_t> bytes) override {
        return device_->write_unflushed(sector, bytes).has_value();
    }
    bool write_together(std::span<const storage::Piece> pieces) override {
        return device_->write_together(pieces).has_value();
    }
    bool write_durably(std::span<const storage::Piece> pieces) override {
        return device_->write_durably(pieces).has_value();
    }

private:
    storage::DeviceHandle device_;
};

} // namespace fs
