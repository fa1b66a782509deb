// One partition seen as a block device of its own.
#pragma once

#include <utility>
#include <vector>

#include "base/format.h"
#include "storage/block_device.h"
#include "storage/partition_table.h"

namespace storage {

class Partition final : public BlockDevice {
public:
    Partition(DeviceHandle disk, const TableEntry& entry) : disk_(std::move(disk)), entry_(entry) {}

    std::string name() const override { return base::format("{}p{}", disk_->name(), entry_.index); }
    uint64_t sectors() const override { return entry_.length; }

    Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override {
        return disk_->read(TRY(on_disk(lba, buffer.size(), "read beyond partition")), buffer);
    }

    Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override {
        return disk_->write(TRY(on_disk(lba, bytes.size(), "write beyond partition")), bytes);
    }

    Result<void> write_unflushed(uint64_t lba, std::span<const uint8_t> bytes) override {
        return disk_->write_unflushed(TRY(on_disk(lba, bytes.size(), "write beyond partition")), bytes);
    }

    Result<void> write_together(std::span<const Piece> pieces) override {
        return disk_->write_together(TRY(on_disk(pieces)));
    }

    Result<void> write_durably(std::span<const Piece> pieces) override {
        return disk_->write_durably(TRY(on_disk(pieces)));
    }

    std::string model() const override { return std::string{entry_.kind}; }
    bool removable() const override { return disk_->removable(); }
    uint64_t block_size() const override { return disk_->block_size(); }
    Placement placement() const override { return {disk_.get(), entry_.start, entry_.length}; }

private:
    Result<uint64_t> on_disk(uint64_t lba, size_t bytes, std::string_view refusal) const {
        if (!fits(lba, bytes / SECTOR_SIZE, entry_.length))
            return std::unexpected(refusal);
        return entry_.start + lba;
    }

    Result<std::vector<Piece>> on_disk(std::span<const Piece> pieces) const {
        std::vector<Piece> moved(pieces.begin(), pieces.end());
        for (Piece& piece : moved)
            piece.lba = TRY(on_disk(piece.lba, piece.bytes.size(), "write beyond partition"));
        return moved;
    }

    DeviceHandle disk_;
    TableEntry entry_;
};

} // namespace storage
