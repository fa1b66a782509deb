// The updater owns the markers. `pending` is a stage that waits; `applying` is an apply that was begun and, if it is
// still there at boot, not finished: the updater then finishes or undoes it, and says which in its record.
#include "kernel/update.h"

#include "base/text.h"
#include "base/utf8.h"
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
constexpr std::string_view APPLYING_MARKER = "/var/verid/system/applying";
constexpr std::string_view INTERRUPTED_RECORD = "/var/verid/system/interrupted";
constexpr std::string_view UPDATER = "/bin/kovra-update";

// The updater's exit statuses.
constexpr int64_t INSTALLED = 0;
constexpr int64_t INSTALLED_NEW_KERNEL = 3;

[[noreturn]] void restart(std::string_view line) {
    log::serial("update: {}\n", line);
    gfx::splash::set_step("Yeniden başlatılıyor");
    log::keep_boot_log();
    drivers::power::reboot();
}

// The record has four lines: "finished" or "undone", the release that was being applied, the one installed now, and
// why it was undone.
void report_resumption() {
    const auto record = fs::read_all(INTERRUPTED_RECORD);
    const std::string text = record ? base::utf8::lossy(record->span()) : "";
    const auto lines = base::lines(text);
    const auto line = [&](size_t index) { return index < lines.size() ? base::trim(lines[index]) : ""; };
    if (line(0) == "finished")
        log::serial("update: the interrupted update to {} was finished from its checked stage\n", line(1));
    else if (line(0) == "undone")
        log::serial("update: the interrupted update to {} was undone, back to {}: {}\n", line(1), line(2), line(3));
    else
        log::serial("update: the interrupted update was neither finished nor undone; the next boot tries again\n");
}

} // namespace

void apply_pending() {
    const bool interrupted = !fs::stat(PENDING_MARKER) && fs::stat(APPLYING_MARKER);
    if ((!interrupted && !fs::stat(PENDING_MARKER)) || !fs::stat(UPDATER))
        return;

    gfx::splash::set_step("Güncellemeler kuruluyor");
    if (interrupted)
        log::serial("update: an update was begun and not finished; resuming it\n");
    else
        log::serial("update: applying the pending system update\n");

    const auto updater = elf::spawn_with_uid(UPDATER, {"kovra-update", "apply"}, users::ROOT_UID);
    if (!updater)
        return log::serial("update: kovra-update failed to start: {}\n", updater.error());

    const int64_t status = updater->completion->wait();
    if (interrupted)
        report_resumption();
    switch (status) {
    case INSTALLED: return log::serial("update: installed\n");
    case INSTALLED_NEW_KERNEL:
        restart(interrupted ? "the files below /boot changed, restarting to boot them"
                            : "installed, restarting into the new kernel");
    default: return log::serial("update: failed (exit {}), see /var/verid/system/last-error\n", status);
    }
}

} // namespace kernel::update
