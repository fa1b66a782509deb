// The updater owns the marker: after a failure it may still be there, and the next boot tries again.
#include "kernel/update.h"

#include "drivers/power/power.h"
#include "fs/vfs.h"
#include "gfx/splash.h"
#include "kernel/accounts.h"
#include "kernel/elf.h"
#include "log/boot_log_file.h"
#include "log/log.h"

namespace kernel::update {
namespace {

constexpr std::string_view PENDING_MARKER = "/var/verid/system/pending";
constexpr std::string_view UPDATER = "/bin/kovra-update";

// The updater's exit statuses.
constexpr int64_t INSTALLED = 0;
constexpr int64_t INSTALLED_NEW_KERNEL = 3;

[[noreturn]] void restart() {
    log::serial("update: installed, restarting into the new kernel\n");
    gfx::splash::set_step("Yeniden başlatılıyor");
    log::keep_boot_log();
    drivers::power::reboot();
}

} // namespace

void apply_pending() {
    if (!fs::stat(PENDING_MARKER) || !fs::stat(UPDATER))
        return;

    gfx::splash::set_step("Güncellemeler kuruluyor");
    log::serial("update: applying the pending system update\n");

    const auto updater = elf::spawn_with_uid(UPDATER, {"kovra-update", "apply"}, users::ROOT_UID);
    if (!updater)
        return log::serial("update: kovra-update failed to start: {}\n", updater.error());

    switch (const int64_t status = updater->completion->wait()) {
    case INSTALLED: return log::serial("update: installed\n");
    case INSTALLED_NEW_KERNEL: restart();
    default: return log::serial("update: failed (exit {}), see /var/verid/system/last-error\n", status);
    }
}

} // namespace kernel::update
