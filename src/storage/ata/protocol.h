// What every ATA disk speaks, whether it sits on a legacy channel or behind AHCI.
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace storage::ata {

enum class Command : uint8_t {
    ReadSectors = 0x20,
    ReadSectorsExt = 0x24,
    ReadDmaExt = 0x25,
    WriteSectors = 0x30,
    WriteSectorsExt = 0x34,
    WriteDmaExt = 0x35,
    WriteFpdmaQueued = 0x61,
    FlushCache = 0xE7,
    FlushCacheExt = 0xEA,
    IdentifyDevice = 0xEC,
};

// Bits of the status register.
inline constexpr uint8_t ERR = 0x01;
inline constexpr uint8_t DRQ = 0x08;
inline constexpr uint8_t DF = 0x20;
inline constexpr uint8_t BSY = 0x80;

// In the device register. A queued write with FORCED_UNIT_ACCESS is on the media before it completes.
inline constexpr uint8_t LBA_MODE = 0x40;
inline constexpr uint8_t FORCED_UNIT_ACCESS = 0x80;

struct Identity {
    std::string model;
    uint64_t sectors;
    bool lba48;
    // Commands that the disk takes at once through its queue; 1 where it has none.
    unsigned queue_depth = 1;
    // It says that it honours FORCED_UNIT_ACCESS. A disk that does not say so may keep such a write in its cache.
    bool forced_unit_access = false;

    // From the 512 bytes that answer IDENTIFY DEVICE.
    static Identity parse(base::Bytes data);
};

} // namespace storage::ata
