// Start-up of the file systems: the choice of the root, /boot, the volumes below /media, and a self-test.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "fs/error.h"
#include "kernel/initcall.h"
#include "storage/block_device.h"
#include "storage/guid.h"

namespace fs {

// The self-test's file and the name it is renamed to: in root's own folder, so that no user can take them first.
constexpr std::string_view SELF_TEST_FOLDER = "/var/kovra";
constexpr std::string_view SELF_TEST_FILES[] = {"/var/kovra/self-test", "/var/kovra/self-test.renamed"};

// Succeeds without a root too; only a failed self-test is an error.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

// The GPT partition with the selector's GUID. Without a selector the first one of the root type, fixed disks first.
std::optional<size_t> pick_root(std::span<const storage::DeviceHandle> volumes,
                                const std::optional<storage::Guid>& selector);

// Also mounts the first EFI system partition of the same disk at /boot. Returns the root's label.
Result<std::string> mount_root(const storage::DeviceHandle& volume, std::string* why = nullptr);

} // namespace fs
