// The on-disk layout of FAT32: boot sector, allocation table and the two kinds of directory slot.
// The driver and the installer's formatter share it. Everything is little-endian.
#pragma once

#include <array>
#include <string_view>

#include "base/field.h"

namespace fs::fat32 {

using base::Field;

// Its counts are in the volume's own sectors.
namespace boot_sector {

inline constexpr Field<uint16_t> BYTES_PER_SECTOR{11};
inline constexpr Field<uint8_t> SECTORS_PER_CLUSTER{13};
inline constexpr Field<uint16_t> RESERVED_SECTORS{14};
inline constexpr Field<uint8_t> FAT_COUNT{16};
inline constexpr Field<uint16_t> ROOT_ENTRY_COUNT{17};
inline constexpr Field<uint16_t> TOTAL_SECTORS_16{19};
inline constexpr Field<uint8_t> MEDIA{21};
inline constexpr Field<uint16_t> FAT_SIZE_16{22}; // 0 on FAT32.
inline constexpr Field<uint16_t> SECTORS_PER_TRACK{24};
inline constexpr Field<uint16_t> HEADS{26};
inline constexpr Field<uint32_t> TOTAL_SECTORS_32{32};
inline constexpr Field<uint32_t> SECTORS_PER_FAT{36};
inline constexpr Field<uint32_t> ROOT_CLUSTER{44};
inline constexpr Field<uint16_t> INFO_SECTOR{48};
inline constexpr Field<uint16_t> BACKUP_SECTOR{50};
inline constexpr Field<uint8_t> DRIVE_NUMBER{64};
inline constexpr Field<uint8_t> EXTENDED_SIGNATURE{66};
inline constexpr Field<uint32_t> SERIAL_NUMBER{67};
inline constexpr size_t LABEL_OFFSET = 71;
inline constexpr size_t LABEL_SIZE = 11;
inline constexpr size_t TYPE_OFFSET = 82;
inline constexpr std::string_view TYPE = "FAT32";

} // namespace boot_sector

// FSInfo holds hints about free clusters. The driver never reads them, and marks them unknown when it changes the FAT.
namespace info_sector {

inline constexpr Field<uint32_t> LEAD_SIGNATURE{0};
inline constexpr Field<uint32_t> MIDDLE_SIGNATURE{484};
inline constexpr Field<uint32_t> FREE_CLUSTERS{488};
inline constexpr Field<uint32_t> NEXT_FREE{492};

inline constexpr uint32_t LEAD_SIGNATURE_VALUE = 0x41615252;
inline constexpr uint32_t MIDDLE_SIGNATURE_VALUE = 0x61417272;
inline constexpr Field<uint32_t> TRAIL_SIGNATURE{508};
inline constexpr uint32_t TRAIL_SIGNATURE_VALUE = 0xAA550000;
inline constexpr uint32_t UNKNOWN = 0xFFFFFFFF;

} // namespace info_sector

// A directory holds at most this many slots (2 MiB), the root too: other systems neither add entries past them nor
// grow a directory beyond. The writer and the checker share the bound.
inline constexpr uint64_t MAX_DIRECTORY_SLOTS = 65536;

// Entries of the allocation table. The top four bits of the stored word belong to nobody and are preserved.
inline constexpr uint32_t FAT_ENTRY_MASK = 0x0FFFFFFF;
inline constexpr uint32_t FAT_FREE = 0;
inline constexpr uint32_t FAT_BAD = 0x0FFFFFF7;
inline constexpr uint32_t FAT_FIRST_END_MARK = 0x0FFFFFF8;
inline constexpr uint32_t FAT_END_OF_CHAIN = 0x0FFFFFFF;
inline constexpr uint32_t MAX_CLUSTERS = 0x0FFFFFF5;

// Entry 1 is an end mark whose two highest bits say how the last mount ended: the first is clear while a mount that
// has changed the volume is under way, the second after a mount met errors of the disk.
inline constexpr uint32_t CLEAN_FLAG = 0x08000000;
inline constexpr uint32_t NO_ERRORS_FLAG = 0x04000000;

// The slot that every entry ends in: the 8.3 name at offset 0, then these.
namespace short_slot {

inline constexpr Field<uint8_t> ATTRIBUTES{11};
inline constexpr Field<uint8_t> CASE_FLAGS{12};
inline constexpr Field<uint16_t> CREATION_TIME{14};
inline constexpr Field<uint16_t> CREATION_DATE{16};
inline constexpr Field<uint16_t> ACCESS_DATE{18};
inline constexpr Field<uint16_t> CLUSTER_HIGH{20};
inline constexpr Field<uint16_t> WRITE_TIME{22};
inline constexpr Field<uint16_t> WRITE_DATE{24};
inline constexpr Field<uint16_t> CLUSTER_LOW{26};
inline constexpr Field<uint32_t> SIZE{28};

inline constexpr uint8_t LOWER_CASE_BASE = 0x08;
inline constexpr uint8_t LOWER_CASE_EXTENSION = 0x10;

// Values of the first byte.
inline constexpr uint8_t DELETED = 0xE5;
inline constexpr uint8_t STANDS_FOR_E5 = 0x05;

} // namespace short_slot

// One piece of a long name. The pieces precede the 8.3 slot, the last piece first.
namespace long_slot {

inline constexpr Field<uint8_t> SEQUENCE{0};
inline constexpr Field<uint8_t> TYPE{12};
inline constexpr Field<uint8_t> CHECKSUM{13};
inline constexpr Field<uint16_t> FIRST_CLUSTER{26};
inline constexpr std::array<size_t, 13> UNIT_OFFSETS{1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

inline constexpr uint8_t ATTRIBUTES_VALUE = 0x0F;
inline constexpr uint8_t NUMBER_MASK = 0x1F;
inline constexpr uint8_t LAST_PIECE = 0x40;
inline constexpr char16_t PADDING = 0xFFFF;

} // namespace long_slot
} // namespace fs::fat32
