// Keeping the boot log on disk. It stands apart from log.h because it reaches up to the file systems.
#pragma once

#include <string_view>

#include "fs/error.h"
#include "log/log.h"

inline namespace kovra_os {
namespace log {

constexpr std::string_view BOOT_LOG_FILE = "/boot/boot/kernel.log";

// Creates or replaces the file. `uid` owns it if it is new.
fs::Result<> save_boot_log(std::string_view path, uint32_t uid = 0);

// Saves to `BOOT_LOG_FILE` when the system has that file's folder. A failure is only logged.
void keep_boot_log();

} // namespace log
} // namespace kovra_os
