#include "storage/registry.h"

#include <algorithm>
#include <array>

#include "base/math.h"
#include "fs/mount_table.h"
#include "log/log.h"
#include "sched/mutex.h"
#include "storage/emulated512.h"
#include "storage/partition.h"

namespace storage {

constinit sync::SpinLock<std::vector<DeviceHandle>> DISKS;
constinit sync::SpinLock<std::vector<DeviceHandle>> VOLUMES;
constinit sync::SpinLock<std::vector<PartitionRecord>> PARTITIONS;

namespace {

constexpr uint64_t SECTORS_PER_MIB = base::MIB / SECTOR_SIZE;

// Whether the boot's volumes are published, so that a new disk is scanned at once. The mutex is held through every
// change of the set of disks: none can arrive or leave in the middle of another's scan.
constinit sched::mutex::Mutex<bool> READY{false};

// "sata0" and "sata0p1" belong to the disk "sata0"; "sata01" does not.
bool belongs_to(std::string_view volume, std::string_view disk) {
    return volume == disk || (volume.starts_with(disk) && volume[disk.size()] == 'p');
}

// The devices are handed back so that they are destroyed after the lock is released.
std::vector<DeviceHandle> extract(sync::SpinLock<std::vector<DeviceHandle>>& registry, std::string_view disk) {
    std::vector<DeviceHandle> removed;
    std::erase_if(*registry.lock(), [&](const DeviceHandle& device) {
        const bool leaves = belongs_to(device->name(), disk);
        if (leaves)
            removed.push_back(device);
        return leaves;
    });
    return removed;
}

void forget_volumes(std::string_view disk) {
    extract(VOLUMES, disk);
    std::erase_if(*PARTITIONS.lock(), [&](const PartitionRecord& record) { return record.disk == disk; });
}

std::vector<DeviceHandle> publish_volumes(const DeviceHandle& disk) {
    std::vector<DeviceHandle> volumes = scan_partitions(disk);
    VOLUMES.lock()->append_range(volumes);
    return volumes;
}

std::vector<fs::MountInfo> mounts_on(std::string_view disk) {
    std::vector<fs::MountInfo> mounts = fs::mounts();
    std::erase_if(mounts, [&](const fs::MountInfo& mount) { return !belongs_to(mount.device, disk); });
    return mounts;
}

bool reads_steadily(const DeviceHandle& disk) {
    std::array<uint8_t, 2 * SECTOR_SIZE> first{};
    std::array<uint8_t, 2 * SECTOR_SIZE> second{};
    return disk->read(0, first) && disk->read(0, second) && first == second;
}

} // namespace

std::vector<DeviceHandle> disks() {
    return *DISKS.lock();
}

std::vector<DeviceHandle> volumes() {
    return *VOLUMES.lock();
}

std::string describe(const BlockDevice& device) {
    return base::format("{:<10} {:>8} MiB  {}", device.name(), device.sectors() / SECTORS_PER_MIB, device.model());
}

DeviceHandle register_disk(DeviceHandle device) {
    if (device->block_size() != SECTOR_SIZE) {
        log::serial("storage: {} uses {}-byte blocks, emulating 512-byte sectors\n", device->name(),
                    device->block_size());
        device = std::make_shared<Emulated512>(std::move(device));
    }

    log::serial("storage: {} '{}' {} MiB\n", device->name(), device->model(), device->sectors() / SECTORS_PER_MIB);
    DISKS.lock()->push_back(device);
    return device;
}

std::vector<DeviceHandle> scan_partitions(const DeviceHandle& disk) {
    const auto table = read_partition_table(*disk);
    if (!table)
        return {};
    if (table->empty())
        return {disk};

    std::vector<DeviceHandle> volumes;
    for (const TableEntry& entry : *table) {
        const DeviceHandle& volume = volumes.emplace_back(std::make_shared<Partition>(disk, entry));
        if (entry.guids)
            PARTITIONS.lock()->push_back(
                {volume->name(), disk->name(), entry.index, entry.guids->type, entry.guids->unique});
    }
    return volumes;
}

// A disk that fails its self-test is named in the log and left out: its volumes are not published, so that one
// unreadable disk cannot keep the sound ones (and the root among them) from being mounted.
kernel::initcall::Result publish_boot_disks(kernel::initcall::Detail& detail) {
    const auto ready = READY.lock();
    const std::vector<DeviceHandle> disks = storage::disks();

    std::vector<DeviceHandle> volumes;
    size_t left_out = 0;
    for (const DeviceHandle& disk : disks) {
        if (!reads_steadily(disk)) {
            log::serial("storage: {} failed its self-test and is left out\n", disk->name());
            ++left_out;
            continue;
        }
        for (const DeviceHandle& volume : scan_partitions(disk)) {
            log::serial("storage: volume {} ({}) {} sectors\n", volume->name(), volume->model(), volume->sectors());
            volumes.push_back(volume);
        }
    }

    detail.write("{} disk(s), {} volume(s)", disks.size(), volumes.size());
    VOLUMES.lock()->swap(volumes);
    *ready = true;
    return kernel::initcall::self_test("storage", left_out == 0);
}

void add_disk(DeviceHandle device) {
    const auto ready = READY.lock();
    const DeviceHandle disk = register_disk(std::move(device));
    if (*ready)
        std::ranges::for_each(publish_volumes(disk), fs::volume_added);
}

void remove_disk(std::string_view name) {
    const auto changing = READY.lock();
    if (extract(DISKS, name).empty())
        return;
    forget_volumes(name);

    // The longest mount point first, so that a mount goes before the one it lies in.
    std::vector<fs::MountInfo> mounts = mounts_on(name);
    while (!mounts.empty()) {
        const auto deepest = std::ranges::max_element(mounts, {}, [](const auto& mount) { return mount.point.size(); });
        fs::force_unmount(deepest->point);
        log::serial("storage: {} removed, {} unmounted\n", deepest->device, deepest->point);
        mounts.erase(deepest);
    }
}

Result<uint64_t> rescan(std::string_view name) {
    const auto changing = READY.lock();
    const std::vector<DeviceHandle> disks = storage::disks();
    const auto disk = std::ranges::find(disks, name, &BlockDevice::name);
    if (disk == disks.end())
        return std::unexpected(NO_SUCH_DISK);
    if (!mounts_on(name).empty())
        return std::unexpected(VOLUME_IS_MOUNTED);

    forget_volumes(name);
    const std::vector<DeviceHandle> volumes = publish_volumes(*disk);
    log::serial("storage: {} rescanned, {} volume(s)\n", name, volumes.size());
    std::ranges::for_each(volumes, fs::volume_added);
    return volumes.size();
}

std::optional<PartitionRecord> partition_info(const BlockDevice& device) {
    const std::string name = device.name();
    const auto records = PARTITIONS.lock();
    const auto found = std::ranges::find(*records, name, &PartitionRecord::name);
    return found == records->end() ? std::nullopt : std::optional{*found};
}

} // namespace storage
