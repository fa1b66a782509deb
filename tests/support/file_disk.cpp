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

storage::Result<void> FileDisk::read(uint64_t lba, std::span<uint8_t> buffer) {
    if (buffer.size() % storage::SECTOR_SIZE != 0 ||
        !storage::fits(lba, buffer.size() / storage::SECTOR_SIZE, sectors_))
        return std::unexpected("read beyond end of disk");
    for (size_t done = 0; done < buffer.size();) {
        const ssize_t got = ::pread(descriptor_, buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(lba * storage::SECTOR_SIZE + done));
        if (got <= 0)
            return std::unexpected("cannot read the image");
        done += static_cast<size_t>(got);
    }
    return {};
}

storage::Result<void> FileDisk::write(uint64_t lba, std::span<const uint8_t> bytes) {
    if (bytes.size() % storage::SECTOR_SIZE != 0 || !storage::fits(lba, bytes.size() / storage::SECTOR_SIZE, sectors_))
        return std::unexpected("write beyond end of disk");
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(lba * storage::SECTOR_SIZE + done));
        if (put <= 0)
            return std::unexpected("cannot write the image");
        written = true;
        done += static_cast<size_t>(put);
    }
    return {};
}

} // namespace support
