#include "user/src/gpt.h"

#include "base/crc32.h"
#include "base/math.h"
#include "base/utf8.h"
#include "storage/partition_format.h"

namespace kovra::gpt {
namespace {

using namespace storage::gpt;
namespace mbr = storage::mbr;

constexpr uint64_t TABLE_BYTES = MAX_ENTRIES * MIN_ENTRY_SIZE;
constexpr uint64_t PRIMARY_HEADER = 1;
constexpr uint64_t PRIMARY_TABLE = 2;
constexpr uint64_t ERASED_BYTES = 64 * base::KIB;

// Positions here count the disk's own blocks.
struct Layout {
    uint64_t block_size;
    uint64_t blocks;

    uint64_t alignment() const { return base::MIB / block_size; }
    uint64_t table_blocks() const { return base::div_ceil(TABLE_BYTES, block_size); }
    uint64_t backup_header() const { return blocks - 1; }
    uint64_t backup_table() const { return backup_header() - table_blocks(); }
    uint64_t first_usable() const { return PRIMARY_TABLE + table_blocks(); }
    uint64_t last_usable() const { return backup_table() - 1; }
};

// Of version 4, in the byte order that GPT stores.
storage::Guid random_guid() {
    storage::Guid guid = blockdev::random16();
    guid[7] = (guid[7] & 0x0F) | 0x40;
    guid[8] = (guid[8] & 0x3F) | 0x80;
    return guid;
}

void fill_entry(base::MutableBytes entry, const PartitionSpec& partition, uint64_t first, uint64_t last) {
    base::copy(entry.subspan(TYPE_GUID_OFFSET), partition.type);
    base::copy(entry.subspan(UNIQUE_GUID_OFFSET), random_guid());
    FIRST_LBA.set(entry, first);
    LAST_LBA.set(entry, last);

    const std::u16string name = base::utf8::to_utf16(partition.name);
    for (size_t unit = 0; unit < std::min(name.size(), NAME_UNITS); ++unit)
        base::store_le<uint16_t>(entry, NAME_OFFSET + 2 * unit, name[unit]);
}

std::vector<uint8_t> protective_mbr(const Layout& layout) {
    std::vector<uint8_t> block(layout.block_size);
    const auto entry = std::span(block).subspan(mbr::TABLE_OFFSET, mbr::ENTRY_SIZE);
    base::copy(entry.subspan(mbr::FIRST_CHS_OFFSET), std::array<uint8_t, 3>{0x00, 0x02, 0x00});
    base::copy(entry.subspan(mbr::LAST_CHS_OFFSET), std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF});
    mbr::TYPE.set(entry, mbr::TYPE_GPT_PROTECTIVE);
    mbr::FIRST_LBA.set(entry, PRIMARY_HEADER);
    mbr::BLOCK_COUNT.set(entry, std::min<uint64_t>(layout.blocks - 1, UINT32_MAX));
    storage::BOOT_SIGNATURE.set(block, storage::BOOT_SIGNATURE_VALUE);
    return block;
}

std::vector<uint8_t> header(const Layout& layout, bool primary, const storage::Guid& disk, base::Bytes table) {
    std::vector<uint8_t> block(layout.block_size);
    base::copy(block, base::as_bytes(SIGNATURE));
    REVISION.set(block, REVISION_1);
    HEADER_SIZE.set(block, HEADER_SIZE_VALUE);
    OWN_LBA.set(block, primary ? PRIMARY_HEADER : layout.backup_header());
    OTHER_LBA.set(block, primary ? layout.backup_header() : PRIMARY_HEADER);
    FIRST_USABLE_LBA.set(block, layout.first_usable());
    LAST_USABLE_LBA.set(block, layout.last_usable());
    base::copy(std::span(block).subspan(DISK_GUID_OFFSET), disk);
    ENTRIES_LBA.set(block, primary ? PRIMARY_TABLE : layout.backup_table());
    ENTRY_COUNT.set(block, MAX_ENTRIES);
    ENTRY_SIZE.set(block, MIN_ENTRY_SIZE);
    ENTRIES_CRC.set(block, base::crc32(table.first(TABLE_BYTES)));
    HEADER_CRC.set(block, base::crc32(std::span(block).first(HEADER_SIZE_VALUE)));
    return block;
}

} // namespace

Result<std::vector<Range>> write(const blockdev::BlockFile& disk, std::span<const PartitionSpec> partitions) {
    const uint64_t units = disk.units_per_sector();
    const Layout layout{disk.sector_size(), disk.sectors() / units};
    if (layout.blocks <= layout.alignment() + layout.first_usable() + layout.table_blocks())
        return std::unexpected(Errno::NoSpace);

    std::vector<uint8_t> table(layout.table_blocks() * layout.block_size);
    std::vector<Range> ranges;
    for (uint64_t next = layout.alignment(); const PartitionSpec& partition : partitions) {
        const uint64_t first = base::align_up(next, layout.alignment());
        const uint64_t last =
            partition.size ? first + base::div_ceil(*partition.size, units) - 1 : layout.last_usable();
        if (last > layout.last_usable() || last < first)
            return std::unexpected(Errno::NoSpace);

        fill_entry(std::span(table).subspan(ranges.size() * MIN_ENTRY_SIZE, MIN_ENTRY_SIZE), partition, first, last);
        next = last + 1;
        ranges.push_back({first * units, next * units - 1});
    }

    const storage::Guid guid = random_guid();
    TRY(disk.write_at(0, protective_mbr(layout)));
    TRY(disk.write_at(PRIMARY_HEADER * units, header(layout, true, guid, table)));
    TRY(disk.write_at(PRIMARY_TABLE * units, table));
    TRY(disk.write_at(layout.backup_table() * units, table));
    TRY(disk.write_at(layout.backup_header() * units, header(layout, false, guid, table)));

    for (const Range& range : ranges)
        TRY(disk.zero(range.first, std::min(ERASED_BYTES / blockdev::UNIT, range.last - range.first + 1)));
    return ranges;
}

} // namespace kovra::gpt
