#include "user/src/blockdev.h"

#include <atomic>

#include "base/panic.h"
#include "base/scope.h"
#include "crypto/sha256.h"
#include "fs/ext2/format.h"
#include "user/src/process.h"

namespace kovra::blockdev {

Result<BlockFile> BlockFile::open(std::string_view name) {
    constexpr uint64_t LARGEST_SECTOR = 4096;
    const std::string path = std::string(name.starts_with("/dev/") ? "" : "/dev/").append(name);
    const sys::Stat device = TRY(fs::stat(path));
    if (device.kind != abi::FileKind::Device)
        return std::unexpected(Errno::NoDevice);

    return BlockFile{TRY(fs::File::open(path, abi::OPEN_READ | abi::OPEN_WRITE)), device.size / UNIT,
                     std::clamp<uint64_t>(device.block_size, UNIT, LARGEST_SECTOR)};
}

Result<> BlockFile::write_at(uint64_t lba, base::Bytes bytes) const {
    if (bytes.empty())
        return {};
    if (std::exchange(writing_, true))
        base::panic("a write to a block device began while another was in progress");
    const base::OnExit done_writing{[this] { writing_ = false; }};

    for (size_t done = 0; done < bytes.size();) {
        TRY(file_.seek(lba * UNIT + done));
        const size_t count =
            TRY(file_.write(bytes.subspan(done, std::min(bytes.size() - done, abi::MAX_TRANSFER_BYTES))));
        if (count == 0)
            return std::unexpected(Errno::Io);
        done += count;
    }
    return {};
}

Result<> BlockFile::zero(uint64_t lba, uint64_t units) const {
    constexpr uint64_t AT_ONCE = abi::MAX_TRANSFER_BYTES / UNIT;
    const std::vector<uint8_t> zeros(AT_ONCE * UNIT);
    for (uint64_t done = 0; done < units; done += AT_ONCE)
        TRY(write_at(lba + done, std::span(zeros).first(std::min(units - done, AT_ONCE) * UNIT)));
    return {};
}

bool BlockFile::read(uint64_t lba, base::MutableBytes buffer) {
    return file_.seek(lba * UNIT) && file_.read_fully(buffer) == buffer.size();
}

std::array<uint8_t, 16> random16() {
    // Two threads that call at the same moment still hash different counts.
    constinit static std::atomic<uint64_t> COUNTER = 0;
    base::Writer unique;
    unique.le<uint64_t>(sys::now_ns()).le<uint64_t>(process::id()).le<uint64_t>(COUNTER.fetch_add(1));
    return *base::Reader{crypto::sha256(unique.bytes())}.array<16>();
}

::fs::ext2::Result<> format_ext2(BlockFile& partition) {
    return ::fs::ext2::format(partition, {"KOVRA", random16(), static_cast<uint32_t>(sys::unix_time())});
}

} // namespace kovra::blockdev
