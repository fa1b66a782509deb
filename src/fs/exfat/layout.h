// The on-disk layout of exFAT: the boot sector and the kinds of directory slot. Everything is little-endian.
#pragma once

#include <string>
#include <string_view>

#include "base/field.h"

namespace fs::exfat {

using base::Field;

// Its offsets are in the volume's own sectors.
namespace boot_sector {

inline constexpr size_t NAME_OFFSET = 3;
inline constexpr std::string_view NAME = "EXFAT   ";
inline constexpr Field<uint32_t> FAT_OFFSET{80};
inline constexpr Field<uint32_t> CLUSTER_HEAP_OFFSET{88};
inline constexpr Field<uint32_t> CLUSTER_COUNT{92};
inline constexpr Field<uint32_t> ROOT_CLUSTER{96};
inline constexpr Field<uint8_t> BYTES_PER_SECTOR_SHIFT{108};
inline constexpr Field<uint8_t> SECTORS_PER_CLUSTER_SHIFT{109};
inline constexpr Field<uint8_t> FAT_COUNT{110}; // 2 on a volume that keeps a second FAT and bitmap.

inline constexpr Field<uint16_t> REVISION{104}; // Major in the high byte.
inline constexpr uint16_t MAJOR_REVISION = 1;

// Outside the boot region's checksum, so that they may change without it.
inline constexpr Field<uint16_t> VOLUME_FLAGS{106};
inline constexpr uint16_t VOLUME_DIRTY = 0x0002;
inline constexpr Field<uint8_t> PERCENT_IN_USE{112};
inline constexpr uint8_t PERCENT_UNKNOWN = 0xFF;

// The boot region: the boot sector, eight extended boot sectors, two more, and a sector full of their checksum. A
// copy of it follows.
inline constexpr unsigned REGION_SECTORS = 12;
inline constexpr unsigned CHECKSUMMED_SECTORS = 11;

inline constexpr unsigned MIN_SECTOR_SHIFT = 9;
inline constexpr unsigned MAX_SECTOR_SHIFT = 12;
inline constexpr unsigned MAX_CLUSTER_SHIFT = 25;

} // namespace boot_sector

inline constexpr uint32_t FAT_FREE = 0;
inline constexpr uint32_t FAT_END_OF_CHAIN = 0xFFFFFFFF;
inline constexpr uint32_t FAT_BAD = 0xFFFFFFF7;
inline constexpr uint32_t MAX_CLUSTERS = 0xFFFFFFF5;

// The first byte of a slot.
namespace type {

inline constexpr uint8_t IN_USE = 0x80;
inline constexpr uint8_t SECONDARY = 0x40; // The slot belongs to the set that an earlier one began.

inline constexpr uint8_t BITMAP = 0x81;
inline constexpr uint8_t UPCASE_TABLE = 0x82;
inline constexpr uint8_t LABEL = 0x83;
inline constexpr uint8_t FILE_ENTRY = 0x85;
inline constexpr uint8_t STREAM = 0xC0;
inline constexpr uint8_t NAME = 0xC1;

} // namespace type

// In every slot that owns clusters: the bitmap, the up-case table and a stream.
inline constexpr Field<uint32_t> FIRST_CLUSTER{20};
inline constexpr Field<uint64_t> DATA_LENGTH{24};

// Where the UTF-16 units of a label slot or a name slot begin.
inline constexpr size_t UNITS_OFFSET = 2;

namespace bitmap_slot {
inline constexpr Field<uint8_t> FLAGS{1};
inline constexpr uint8_t SECOND_BITMAP = 0x01;
} // namespace bitmap_slot

namespace upcase_slot {
inline constexpr Field<uint32_t> TABLE_CHECKSUM{4};
// The table maps every UTF-16 unit. Stored, this value and a count stand for a stretch of units that map to themselves.
inline constexpr size_t UNITS = 0x10000;
inline constexpr uint16_t SKIP = 0xFFFF;
// More than a table of all units takes without compression.
inline constexpr uint64_t MAX_BYTES = 2 * UNITS * sizeof(char16_t);
} // namespace upcase_slot

namespace label_slot {
inline constexpr Field<uint8_t> LENGTH{1};
inline constexpr size_t MAX_UNITS = 11;
} // namespace label_slot

// A file or directory is a set: one file slot, one stream slot, and the name slots.

namespace file_slot {
inline constexpr Field<uint8_t> SECONDARY_COUNT{1};
inline constexpr Field<uint16_t> SET_CHECKSUM{2};
inline constexpr Field<uint16_t> ATTRIBUTES{4};
inline constexpr Field<uint32_t> CREATED{8};
inline constexpr Field<uint32_t> MODIFIED{12};
inline constexpr Field<uint32_t> ACCESSED{16};
} // namespace file_slot

namespace stream_slot {
inline constexpr Field<uint8_t> FLAGS{1};
inline constexpr Field<uint8_t> NAME_LENGTH{3};
inline constexpr Field<uint16_t> NAME_HASH{4};
inline constexpr Field<uint64_t> VALID_DATA_LENGTH{8};

inline constexpr uint8_t ALLOCATION_POSSIBLE = 0x01;
inline constexpr uint8_t NO_FAT_CHAIN = 0x02;
} // namespace stream_slot

namespace name_slot {
inline constexpr size_t UNITS = 15;
inline constexpr size_t MAX_NAME_UNITS = 255;
inline constexpr size_t MAX_SLOTS = (MAX_NAME_UNITS + UNITS - 1) / UNITS;
} // namespace name_slot

inline std::u16string read_units(base::Bytes slot, size_t count) {
    std::u16string units;
    for (size_t index = 0; index < count; ++index)
        units.push_back(base::load_le<uint16_t>(slot, UNITS_OFFSET + index * sizeof(char16_t)));
    return units;
}

} // namespace fs::exfat
