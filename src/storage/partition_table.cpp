#include "storage/partition_table.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/math.h"
#include "base/try.h"
#include "storage/partition_format.h"

namespace storage {
namespace {

using Sector = std::array<uint8_t, SECTOR_SIZE>;

constexpr size_t FAT16_TYPE_OFFSET = 54;
constexpr size_t FAT32_TYPE_OFFSET = 82;

// The disk measured in the unit that partition tables use.
struct NativeBlocks {
    uint64_t sectors_each;
    uint64_t count;
};

bool has_text_at(const Sector& sector, size_t offset, std::string_view text) {
    return base::as_text(sector).substr(offset).starts_with(text);
}

// A FAT boot sector ends in the same signature as an MBR, so its type text decides.
bool holds_table(const Sector& first) {
    return BOOT_SIGNATURE.get(first) == BOOT_SIGNATURE_VALUE && !has_text_at(first, FAT32_TYPE_OFFSET, "FAT") &&
           !has_text_at(first, FAT16_TYPE_OFFSET, "FAT");
}

std::span<const uint8_t> mbr_entry(const Sector& first, size_t slot) {
    return std::span{first}.subspan(mbr::TABLE_OFFSET + slot * mbr::ENTRY_SIZE, mbr::ENTRY_SIZE);
}

bool protects_gpt(const Sector& first) {
    for (size_t slot = 0; slot < mbr::ENTRY_COUNT; ++slot) {
        if (mbr::TYPE.get(mbr_entry(first, slot)) == mbr::TYPE_GPT_PROTECTIVE)
            return true;
    }
    return false;
}

std::string_view mbr_kind(uint8_t type) {
    switch (type) {
    case 0x06:
    case 0x0E: return "FAT16";
    case 0x07: return "NTFS/exFAT";
    case 0x0B:
    case 0x0C: return "FAT32";
    case 0x83: return "Linux";
    default: return "unknown";
    }
}

std::string_view gpt_kind(const Guid& type) {
    if (type == gpt::LINUX_ROOT)
        return "Linux root";
    return type == gpt::EFI_SYSTEM ? "EFI system" : "GPT";
}

Guid guid_at(std::span<const uint8_t> entry, size_t offset) {
    Guid guid;
    std::ranges::copy(entry.subspan(offset, guid.size()), guid.begin());
    return guid;
}

std::vector<TableEntry> read_mbr(const Sector& first, NativeBlocks blocks) {
    std::vector<TableEntry> found;
    for (size_t slot = 0; slot < mbr::ENTRY_COUNT; ++slot) {
        const auto entry = mbr_entry(first, slot);
        const uint8_t type = mbr::TYPE.get(entry);
        const uint64_t start = mbr::FIRST_LBA.get(entry);
        const uint64_t length = mbr::BLOCK_COUNT.get(entry);
        if (type == mbr::TYPE_EMPTY || length == 0 || !fits(start, length, blocks.count))
            continue;

        found.push_back({mbr_kind(type), slot + 1, start * blocks.sectors_each, length * blocks.sectors_each, {}});
    }
    return found;
}

std::vector<TableEntry> read_gpt(BlockDevice& disk, NativeBlocks blocks) {
    Sector header{};
    if (!disk.read(blocks.sectors_each, header) || !has_text_at(header, 0, gpt::SIGNATURE))
        return {};

    const uint64_t entries_lba = gpt::ENTRIES_LBA.get(header);
    const size_t count = std::min(gpt::ENTRY_COUNT.get(header), gpt::MAX_ENTRIES);
    const size_t size = gpt::ENTRY_SIZE.get(header);
    if (size < gpt::MIN_ENTRY_SIZE || size > gpt::MAX_ENTRY_SIZE || entries_lba >= blocks.count || count == 0)
        return {};

    std::vector<uint8_t> entries(base::align_up(count * size, SECTOR_SIZE));
    const uint64_t entries_sector = entries_lba * blocks.sectors_each;
    if (!fits(entries_sector, entries.size() / SECTOR_SIZE, disk.sectors()) || !disk.read(entries_sector, entries))
        return {};

    std::vector<TableEntry> found;
    for (size_t slot = 0; slot < count; ++slot) {
        const auto entry = std::span{entries}.subspan(slot * size, size);
        const TableEntry::Guids guids{guid_at(entry, gpt::TYPE_GUID_OFFSET), guid_at(entry, gpt::UNIQUE_GUID_OFFSET)};
        const uint64_t first = gpt::FIRST_LBA.get(entry);
        const uint64_t last = gpt::LAST_LBA.get(entry);
        if (guids.type == Guid{} || last < first || last >= blocks.count)
            continue;

        const uint64_t length = (last - first + 1) * blocks.sectors_each;
        found.push_back({gpt_kind(guids.type), slot + 1, first * blocks.sectors_each, length, guids});
    }
    return found;
}

} // namespace

Result<std::vector<TableEntry>> read_partition_table(BlockDevice& disk) {
    Sector first{};
    TRY(disk.read(0, first));
    if (!holds_table(first))
        return {};

    const uint64_t ratio = std::max<uint64_t>(disk.block_size() / SECTOR_SIZE, 1);
    const NativeBlocks blocks{ratio, disk.sectors() / ratio};
    return protects_gpt(first) ? read_gpt(disk, blocks) : read_mbr(first, blocks);
}

} // namespace storage
