// A disk in memory, for the storage stack's tests, fuzzers and probe. A transfer outside it is a panic.
#pragma once

#include <functional>
#include <vector>

#include "base/bytes.h"
#include "base/panic.h"
#include "fs/file_system.h"
#include "storage/block_device.h"

namespace support {

struct DiskOptions {
    std::string name = "ram0";
    uint64_t unit = storage::SECTOR_SIZE; // What `lba` counts.
    uint64_t block_size = unit;           // Differs from `unit` for a disk that plays its 512-byte form.
    bool removable = false;
};

class MemoryDisk final : public storage::BlockDevice {
public:
    struct Transfer {
        bool write;
        uint64_t lba;
        uint64_t count;

        bool operator==(const Transfer&) const = default;
    };

    explicit MemoryDisk(std::vector<uint8_t> contents, DiskOptions options = {})
        : bytes(std::move(contents)), options_(std::move(options)) {}

    std::string name() const override { return options_.name; }
    uint64_t sectors() const override { return bytes.size() / options_.unit; }
    std::string model() const override { return "memory"; }
    bool removable() const override { return options_.removable; }
    uint64_t block_size() const override { return options_.block_size; }

    storage::Result<void> read(uint64_t lba, base::MutableBytes buffer) override {
        if (fails && fails({false, lba, buffer.size() / options_.unit}))
            return std::unexpected("injected fault");
        if (lba < FIRST_SECTORS && !storage::fits(lba, buffer.size() / options_.unit, sectors()))
            return std::unexpected("read beyond end of disk");

        base::copy(buffer, range(lba, buffer.size()));
        return {};
    }

    storage::Result<void> write(uint64_t lba, base::Bytes data) override {
        const auto result = store(lba, data);
        if (result) {
            flushed = true;
            ++flushes;
        }
        return result;
    }

    storage::Result<void> write_unflushed(uint64_t lba, base::Bytes data) override {
        const auto result = store(lba, data);
        flushed = false;
        return result;
    }

    storage::Result<void> write_together(std::span<const storage::Piece> pieces) override {
        ++batches;
        return BlockDevice::write_together(pieces);
    }

    // As a disk that marks each write to bypass its cache, what waited there before still waits.
    storage::Result<void> write_durably(std::span<const storage::Piece> pieces) override {
        if (!bypasses_cache)
            return BlockDevice::write_durably(pieces);
        ++durable_batches;
        return storage::send_joined(pieces, [&](uint64_t lba, base::Bytes data) { return store(lba, data); });
    }

    std::vector<uint8_t> bytes;
    size_t batches = 0;         // Groups of writes handed over at once.
    size_t durable_batches = 0; // Such groups that bypass the cache, on the media when they return.
    bool bypasses_cache = true; // Whether it can mark writes so.
    bool flushed = true;        // Nothing waits in what would be the disk's cache.
    size_t flushes = 0;         // Times the disk emptied its cache.
    bool written = false;       // Any write reached the disk, whole or torn.

    // Sees every transfer, and answers whether it is to fail.
    std::function<bool(Transfer)> fails;

private:
    // A write that fails is torn: its first half arrives.
    storage::Result<void> store(uint64_t lba, base::Bytes data) {
        const uint64_t count = data.size() / options_.unit;
        const bool torn = fails && fails({true, lba, count});
        written = true;
        base::copy(range(lba, data.size()), torn ? data.first(count / 2 * options_.unit) : data);
        if (torn)
            return std::unexpected("injected fault");
        return {};
    }

    // Whoever looks for a partition table or a superblock may ask for these on a disk that is too small.
    static constexpr uint64_t FIRST_SECTORS = 9;

    base::MutableBytes range(uint64_t lba, size_t length) {
        base::ensure(length % options_.unit == 0 && storage::fits(lba, length / options_.unit, sectors()),
                     "transfer outside the disk");
        return std::span{bytes}.subspan(lba * options_.unit, length);
    }

    DiskOptions options_;
};

// 2024-05-17 10:45:59 UTC, three hours later on the wall.
inline constexpr fs::Clocks FIXED_CLOCKS{
    [] { return 1'715'942'759u; },
    [] { return std::optional{base::CivilTime{2024, 5, 17, 13, 45, 59}}; },
};

inline fs::Result<std::unique_ptr<fs::FileSystem>> open_file_system(const storage::DeviceHandle& disk,
                                                                    std::string* why = nullptr) {
    return fs::open_file_system(std::make_shared<fs::Disk>(disk), FIXED_CLOCKS, why);
}

} // namespace support
