// Mounting, and the way from an absolute path to the volume that holds it.
// A spin lock guards the table; no I/O happens under it, and callers work on their own copy of a volume's handle.
#pragma once

#include "fs/mount_table.h"
#include "fs/volume.h"

namespace fs {

struct Resolved {
    Volume volume;
    std::string path; // Inside the volume; it begins with "/".
};

// The mount with the longest matching point wins, by the text alone: `path` is one that a walk gave (fs/walk.h),
// absolute and without "." or "..".
Result<Resolved> resolve(std::string_view path);

// Returns the volume's label. `point` is absolute and walked, and need not exist. A device is `Busy` while it is
// mounted, and after that for as long as files on it stay open. A volume that its driver refuses leaves the reason in
// `why`.
Result<std::string> mount_volume(const storage::DeviceHandle& device, std::string_view point,
                                 std::string* why = nullptr);

// Open files are not counted: they go on working.
Result<void> unmount(std::string_view point);

bool is_mount_point(std::string_view path);

// How often the table has changed.
uint64_t mount_changes();

// The volume mounted at exactly `point`.
std::optional<Volume> volume_at(std::string_view point);

// For every mount point below `directory`, the first component below it. Names may repeat.
std::vector<std::string> child_mounts(std::string_view directory);

// The disk or partition of this name; null when there is none.
storage::DeviceHandle block_device(std::string_view name);

// Of the volume that holds `path`.
Result<Capacity> capacity_of(std::string_view path);

} // namespace fs
