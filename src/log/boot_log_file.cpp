// Writing the boot log to a file.
#include "log/boot_log_file.h"

#include "fs/vfs.h"

inline namespace kovra_os {
namespace log {

fs::Result<> save_boot_log(std::string_view path, uint32_t uid) {
    return fs::write_all(path, boot_log(), uid, uid);
}

void keep_boot_log() {
    if (!fs::stat(fs::split(BOOT_LOG_FILE)->parent))
        return;

    if (const auto saved = save_boot_log(BOOT_LOG_FILE); !saved)
        serial("log: cannot save {}: {}\n", BOOT_LOG_FILE, saved.error());
}

} // namespace log
} // namespace kovra_os
