// A disk that is an image file of the build machine, read and written a transfer at a time as the kernel reads its
// disks, so that a tool looks at a large image without holding all of it in memory.
#pragma once

#include <optional>
#include <string>

#include "storage/block_device.h"

namespace support {

class FileDisk final : public storage::BlockDevice {
public:
    // Read and write where the file allows it, else read only; nothing when it cannot be opened.
    static std::optional<std::shared_ptr<FileDisk>> open(std::string_view path);
    ~FileDisk() override;
    FileDisk(const FileDisk&) = delete;
    FileDisk& operator=(const FileDisk&) = delete;

    std::string name() const override { return "image"; }
    uint64_t sectors() const override { return sectors_; }
    std::string model() const override { return "image file"; }
    bool removable() const override { return false; }
    uint64_t block_size() const override { return storage::SECTOR_SIZE; }

    storage::Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override;
    storage::Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override;

private:
    FileDisk(int descriptor, uint64_t sectors) : descriptor_(descriptor), sectors_(sectors) {}

    int descriptor_;
    uint64_t sectors_;
};

} // namespace support
