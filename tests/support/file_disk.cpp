#include "tests/support/file_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

std::optional<std::shared_ptr<FileDisk>> FileDisk::open(std::string_view path) {
    const std::string name{path};
    int descriptor = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status{};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || status.st_size < 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        return std::nullopt;
    }
    return std::shared_ptr<FileDisk>{
        new FileDisk{descriptor, static_cast<uint64_t>(status.st_size) / storage::SECTOR_SIZE}};
}

FileDisk::~FileDisk() {
    ::close(descriptor_);
}

namespace {

// The whole of a transfer, in as many calls of `move` (pread or pwrite) as it takes.
template <class Byte, class Move>
storage::Result<void> transfer(int descriptor, uint64_t lba, uint64_t sectors, std::span<Byte> bytes, Move move) {
    if (bytes.size() % storage::SECTOR_SIZE != 0 || !storage::fits(lba, bytes.size() / storage::SECTOR_SIZE, sectors))
        return std::unexpected("transfer beyond the end of the image");
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t moved = move(descriptor, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(lba * storage::SECTOR_SIZE + done));
        if (moved <= 0)
            return std::unexpected("the image file failed");
        done += static_cast<size_t>(moved);
    }
    return {};
}

} // namespace

storage::Result<void> FileDisk::read(uint64_t lba, std::span<uint8_t> buffer) {
    return transfer(descriptor_, lba, sectors_, buffer, ::pread);
}

storage::Result<void> FileDisk::write(uint64_t lba, std::span<const uint8_t> bytes) {
    return transfer(descriptor_, lba, sectors_, bytes, ::pwrite);
}

} // namespace support
