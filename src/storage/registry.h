// The registries of disks, volumes and GPT partitions, and what happens when a disk comes or goes.
// Each has its own spin lock, never nested and never held across I/O: work on a copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/initcall.h"
#include "storage/block_device.h"
#include "storage/guid.h"
#include "sync/spin_lock.h"

namespace storage {

struct PartitionRecord {
    std::string name;
    std::string disk;
    uint64_t index;
    Guid type_guid;
    Guid unique_guid;
};

// Whole disks, in the order they were registered.
extern sync::SpinLock<std::vector<DeviceHandle>> DISKS;

// What a file system may be opened on: every partition, and every disk that has none.
extern sync::SpinLock<std::vector<DeviceHandle>> VOLUMES;

// One record for each GPT partition.
extern sync::SpinLock<std::vector<PartitionRecord>> PARTITIONS;

// Copies to work on, with the lock already released.
std::vector<DeviceHandle> disks();
std::vector<DeviceHandle> volumes();

// Name, size and model, in columns for a listing.
std::string describe(const BlockDevice& device);

// Enters a disk that a driver found at boot and returns its 512-byte form.
DeviceHandle register_disk(DeviceHandle device);

// Tests and scans the disks registered so far, and publishes the volumes of those that passed.
kernel::initcall::Result publish_boot_disks(kernel::initcall::Detail& detail);

// Enters a hot-plugged disk and, once storage is up, mounts its volumes.
void add_disk(DeviceHandle device);

// Forgets a disk that went away, and drops the mounts of its volumes.
void remove_disk(std::string_view name);

inline constexpr std::string_view NO_SUCH_DISK = "no such disk";
inline constexpr std::string_view VOLUME_IS_MOUNTED = "a volume of this disk is mounted";

// Reads a disk's partition table again and mounts the new volumes. Returns their number, or one of the two texts
// above.
Result<uint64_t> rescan(std::string_view name);

// The volumes of a disk in table order. Adds the records of its GPT partitions to `PARTITIONS`.
std::vector<DeviceHandle> scan_partitions(const DeviceHandle& disk);

// Nothing for MBR partitions and whole disks.
std::optional<PartitionRecord> partition_info(const BlockDevice& device);

} // namespace storage
