#include "loader/boot_disk.h"

#include "loader/firmware.h"

namespace loader {
namespace {

constexpr uefi::Guid ROOT_TYPE{0x4F68BCE3, 0xE8CD, 0x4DB1, {0x96, 0xE7, 0xFB, 0xCA, 0xF9, 0x84, 0xB7, 0x09}};

struct GptHeader {
    static constexpr uint64_t SIGNATURE = 0x5452415020494645; // "EFI PART"
    uint64_t signature;
    uint8_t unused[64];
    uint64_t entries_block;
    uint32_t entry_count;
    uint32_t entry_size;
};

struct GptEntry {
    uefi::Guid type;
    uefi::Guid unique;
};

constexpr uint64_t LARGEST_ENTRY_TABLE = 1 << 20;

// The device path up to the partition, which is the same for a disk and everything on it.
View<const uint8_t> hardware_path(uefi::Handle handle) {
    const auto* start = reinterpret_cast<const uint8_t*>(firmware::protocol<uefi::DevicePath>(handle));
    size_t size = 0;
    while (start) {
        const auto node = load<uefi::DevicePath>(start, size);
        const auto length = load<uint16_t>(node.length, 0);
        if (node.type == uefi::DevicePath::MEDIA || node.type == uefi::DevicePath::END || length < sizeof node)
            break;
        size += length;
    }
    return {start, size};
}

uefi::BlockIo* boot_disk() {
    const View<const uint8_t> wanted = hardware_path(firmware::boot_volume());
    for (const uefi::Handle handle : firmware::handles_with(uefi::BlockIo::GUID)) {
        auto* disk = firmware::protocol<uefi::BlockIo>(handle);
        const View<const uint8_t> path = hardware_path(handle);
        if (disk && !disk->media->logical_partition && !path.empty() && path.size == wanted.size &&
            __builtin_memcmp(path.items, wanted.items, path.size) == 0)
            return disk;
    }
    return nullptr;
}

const void* read(uefi::BlockIo* disk, uint64_t block, uint64_t size) {
    const uint32_t block_size = disk->media->block_size;
    size = (size + block_size - 1) / block_size * block_size;
    void* buffer = firmware::allocate(size);
    return disk->read_blocks(disk, disk->media->id, block, size, buffer) == uefi::SUCCESS ? buffer : nullptr;
}

void append(CommandLine& cmdline, const uefi::Guid& guid) {
    cmdline.hex(guid.first, 8) << '-';
    cmdline.hex(guid.second, 4) << '-';
    cmdline.hex(guid.third, 4);
    for (size_t index = 0; index < sizeof guid.rest; ++index) {
        if (index == 0 || index == 2)
            cmdline << '-';
        cmdline.hex(guid.rest[index], 2);
    }
}

} // namespace

void name_root_partition(CommandLine& cmdline) {
    uefi::BlockIo* disk = boot_disk();
    const auto* header = disk ? static_cast<const GptHeader*>(read(disk, 1, sizeof(GptHeader))) : nullptr;
    if (!header || header->signature != GptHeader::SIGNATURE || header->entry_size < sizeof(GptEntry))
        return;

    const uint64_t table_size = uint64_t{header->entry_count} * header->entry_size;
    if (table_size == 0 || table_size > LARGEST_ENTRY_TABLE)
        return;
    const void* table = read(disk, header->entries_block, table_size);

    for (uint64_t offset = 0; table && offset < table_size; offset += header->entry_size) {
        if (const auto entry = load<GptEntry>(table, offset); entry.type == ROOT_TYPE)
            return append(cmdline.word() << "root=PARTUUID=", entry.unique);
    }
}

} // namespace loader
