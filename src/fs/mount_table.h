// The mount table as others see it, including the disk registry below the VFS.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/block_device.h"

namespace fs {

struct MountInfo {
    std::string point;
    std::string device;
    std::string label;
    std::string_view kind; // "ext2", "fat32" or "exfat".
};

// A copy of the table, in the order of mounting.
std::vector<MountInfo> mounts();

// Where the device of this name is mounted.
std::optional<std::string> mount_of(std::string_view device_name);

// Drops the mount at `point` without any test, because its disk is gone.
void force_unmount(std::string_view point);

// Mounts a volume that has just appeared: below /media, or as the root that the boot is waiting for.
void volume_added(const storage::DeviceHandle& volume);

} // namespace fs
