// Creates an empty ext2 file system: revision 1, 128-byte inodes, sparse superblock copies, file types in directories.
#pragma once

#include <array>

#include "fs/device.h"
#include "fs/ext2/error.h"

namespace fs::ext2 {

struct Identity {
    std::string_view label; // at most 16 bytes
    std::array<uint8_t, 16> uuid;
    uint32_t now;
};

// NoSpace, before anything is written, for a device of fewer than 64 blocks. The first 1024 bytes are kept. The
// superblocks go last, so an early failure leaves nothing that looks like the new volume.
Result<> format(Device& device, const Identity& identity);

} // namespace fs::ext2
