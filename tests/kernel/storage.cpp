// Disks that fail, and requests that are too large.
#include "base/number.h"
#include "fs/vfs.h"
#include "tests/kernel/scenario.h"

using fs::FsError;
using fs::vfs::File;

// The arguments are a disk node and its one sector that can be neither read nor written.
SCENARIO(bad_sector) {
    const uint64_t bad = base::parse<uint64_t>(arguments[1]).value() * fs::SECTOR_SIZE;
    File disk = File::open(arguments[0], fs::vfs::READ | fs::vfs::WRITE).value();
    std::vector<uint8_t> sector(fs::SECTOR_SIZE, 'x');

    disk.seek(bad);
    CHECK(disk.write(sector) == std::unexpected(FsError::Io));
    disk.seek(bad + fs::SECTOR_SIZE);
    CHECK(disk.write(sector));

    disk.seek(bad);
    CHECK(disk.read(sector) == std::unexpected(FsError::Io));
    disk.seek(bad + fs::SECTOR_SIZE);
    sector.back() = 0;
    CHECK(disk.read(sector) && sector.back() == 'x');
}

SCENARIO(too_large_to_read) {
    const auto contents = fs::read_all(arguments[0]);
    CHECK(!contents && contents.error() == FsError::NoSpace);
}
