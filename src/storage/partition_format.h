// The on-disk layout of MBR and GPT partition tables. Block numbers in both count the disk's native blocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/field.h"
#include "storage/guid.h"

namespace storage {

// Ends every MBR and every FAT or exFAT boot sector.
inline constexpr base::Field<uint16_t> BOOT_SIGNATURE{510};
inline constexpr uint16_t BOOT_SIGNATURE_VALUE = 0xAA55;

namespace mbr {

inline constexpr size_t TABLE_OFFSET = 446;
inline constexpr size_t ENTRY_SIZE = 16;
inline constexpr size_t ENTRY_COUNT = 4;

inline constexpr size_t FIRST_CHS_OFFSET = 1;
inline constexpr base::Field<uint8_t> TYPE{4};
inline constexpr size_t LAST_CHS_OFFSET = 5;
inline constexpr base::Field<uint32_t> FIRST_LBA{8};
inline constexpr base::Field<uint32_t> BLOCK_COUNT{12};

inline constexpr uint8_t TYPE_EMPTY = 0x00;
inline constexpr uint8_t TYPE_GPT_PROTECTIVE = 0xEE;

} // namespace mbr

namespace gpt {

// The header, in native block 1.
inline constexpr std::string_view SIGNATURE = "EFI PART";
inline constexpr base::Field<uint32_t> REVISION{8};
inline constexpr base::Field<uint32_t> HEADER_SIZE{12};
inline constexpr base::Field<uint32_t> HEADER_CRC{16};
inline constexpr base::Field<uint64_t> OWN_LBA{24};
inline constexpr base::Field<uint64_t> OTHER_LBA{32};
inline constexpr base::Field<uint64_t> FIRST_USABLE_LBA{40};
inline constexpr base::Field<uint64_t> LAST_USABLE_LBA{48};
inline constexpr size_t DISK_GUID_OFFSET = 56;
inline constexpr base::Field<uint64_t> ENTRIES_LBA{72};
inline constexpr base::Field<uint32_t> ENTRY_COUNT{80};
inline constexpr base::Field<uint32_t> ENTRY_SIZE{84};
inline constexpr base::Field<uint32_t> ENTRIES_CRC{88};

inline constexpr uint32_t REVISION_1 = 0x00010000;
inline constexpr uint32_t HEADER_SIZE_VALUE = 92;

// One entry. The last block belongs to the partition.
inline constexpr size_t TYPE_GUID_OFFSET = 0;
inline constexpr size_t UNIQUE_GUID_OFFSET = 16;
inline constexpr base::Field<uint64_t> FIRST_LBA{32};
inline constexpr base::Field<uint64_t> LAST_LBA{40};
inline constexpr size_t NAME_OFFSET = 56;
inline constexpr size_t NAME_UNITS = 36;

inline constexpr uint32_t MIN_ENTRY_SIZE = 128;
inline constexpr uint32_t MAX_ENTRY_SIZE = 4096;
inline constexpr uint32_t MAX_ENTRIES = 128;

// 4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709
inline constexpr Guid LINUX_ROOT{0xe3, 0xbc, 0x68, 0x4f, 0xcd, 0xe8, 0xb1, 0x4d,
                                 0x96, 0xe7, 0xfb, 0xca, 0xf9, 0x84, 0xb7, 0x09};
// C12A7328-F81F-11D2-BA4B-00A0C93EC93B
inline constexpr Guid EFI_SYSTEM{0x28, 0x73, 0x2a, 0xc1, 0x1f, 0xf8, 0xd2, 0x11,
                                 0xba, 0x4b, 0x00, 0xa0, 0xc9, 0x3e, 0xc9, 0x3b};

} // namespace gpt
} // namespace storage
