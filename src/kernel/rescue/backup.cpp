// Backing up, restoring and deleting the users' data. A backup is a plain folder with copies of /home and /etc.
#include <algorithm>

#include "base/text.h"
#include "drivers/rtc.h"
#include "fs/vfs.h"
#include "kernel/rescue/checks.h"
#include "kernel/rescue/rescue.h"
#include "kernel/rescue/tree.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view HOMES = "/home";
constexpr std::string_view SETTINGS = "/etc";
constexpr std::string_view BACKED_UP[] = {HOMES, SETTINGS};

constexpr std::string_view DESKTOP_SETTINGS = "/etc/kovra/desktop.conf";
constexpr std::string_view ONLINE_SESSION = "/.config/kovra/session"; // below a home

constexpr uint16_t PRIVATE_FILE = 0600;
constexpr uint16_t PRIVATE_FOLDER = 0700;

std::string backup_name() {
    const auto now = drivers::rtc::now();
    if (!now)
        return "kovra-backup-backup";
    return base::format("kovra-backup-{:04}{:02}{:02}-{:02}{:02}", now->year, now->month, now->day, now->hour,
                        now->minute);
}

// Where a backup keeps its copy of an absolute path.
std::string inside(std::string_view backup, std::string_view path) {
    return fs::normalize(backup, path.substr(1));
}

Rights as_in_original(std::string_view, const fs::Metadata& original) {
    return {original.uid, original.gid, original.mode};
}

// FAT keeps no owners and modes, so those of a backup on it are worked out from its own list of accounts.
class RebuiltRights {
public:
    explicit RebuiltRights(std::string_view backup) {
        const auto saved = fs::read_all(inside(backup, users::USERS_FILE));
        accounts_ = saved ? users::parse_accounts(base::as_text(saved->span())) : *users::USERS.lock();
    }

    Rights operator()(std::string_view copy, const fs::Metadata& original) const {
        const uint32_t uid = owner_of(copy);
        if (!is_private(copy, original))
            return {uid, uid};
        return {uid, uid, original.is_directory() ? PRIVATE_FOLDER : PRIVATE_FILE};
    }

private:
    uint32_t owner_of(std::string_view path) const {
        const auto lives_there = [&](const users::User& user) {
            return path == user.home || fs::is_below(path, user.home);
        };
        const auto owner = std::ranges::find_if(accounts_, lives_there);
        return fs::is_below(path, HOMES) && owner != accounts_.end() ? owner->uid : users::ROOT_UID;
    }

    static bool is_private(std::string_view path, const fs::Metadata& original) {
        if (!fs::is_below(path, HOMES))
            return !users::rules_allow_reading("", path);
        return original.is_directory() ? fs::split(path)->parent == HOMES : path.ends_with(ONLINE_SESSION);
    }

    std::vector<users::User> accounts_;
};

CopyCounters copy_back(std::string_view backup, RightsRule rule) {
    CopyCounters counters;
    for (const std::string_view folder : BACKED_UP) {
        if (fs::stat(inside(backup, folder)))
            copy_tree(inside(backup, folder), folder, rule, counters);
    }
    return counters;
}

void reload_accounts() {
    if (const auto reloaded = users::reload(); !reloaded)
        log::serial("recovery: cannot read {}: {}\n", users::USERS_FILE, reloaded.error());
}

} // namespace

void cmd_backup(std::string_view directory) {
    if (directory.empty())
        return log::print("usage: backup <directory>   (ör. backup /media/usb1)\n");
    if (!require_root("backup"))
        return;

    const std::string backup = fs::normalize(fs::normalize("/", directory), backup_name());
    for (const std::string_view folder : BACKED_UP) {
        if (fs::is_below(backup, folder))
            return log::print("backup: {} oluşturulamadı (yedek {} içinde olamaz)\n", backup, folder);
    }
    if (!fs::mkdir_as(backup, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
        return log::print("backup: {} oluşturulamadı\n", backup);

    CopyCounters counters;
    for (const std::string_view folder : BACKED_UP)
        copy_tree(folder, inside(backup, folder), as_in_original, counters);
    log::print("backup: {} dosya → {} ({} hata)\n", counters.files, backup, counters.errors);
}

void cmd_restore(std::string_view directory) {
    const std::string backup = fs::normalize("/", directory);
    if (backup == "/")
        return log::print("usage: restore <backup directory>\n");
    if (!require_recovery("restore"))
        return;

    const auto place = fs::resolve(backup);
    if (!place || !fs::stat(inside(backup, SETTINGS)))
        return log::print("restore: {} bir Kovra yedeği değil (etc/ yok)\n", backup);
    if (!confirm("restore", "Yedekteki /home ve /etc dosyaları mevcutların üzerine yazılacak.", "restore"))
        return;

    const CopyCounters counters =
        place->volume.is_ext2() ? copy_back(backup, as_in_original) : copy_back(backup, RebuiltRights{backup});
    reload_accounts();
    log::print("restore: {} dosya ({} hata)\n", counters.files, counters.errors);
}

void cmd_factory_reset(std::string_view) {
    if (!require_recovery("factory-reset"))
        return;
    if (!confirm("factory-reset", "TÜM kullanıcı hesapları, ev klasörleri ve ayarlar silinecek.", "RESET"))
        return;

    uint64_t left = remove_contents(HOMES);
    for (const std::string_view file : {users::USERS_FILE, DESKTOP_SETTINGS})
        left += fs::stat(file) && !fs::remove(file);

    reload_accounts();
    log::print("factory-reset: tamam ({} silinemeyen öğe). Yeniden başlatınca ilk kurulum açılır.\n", left);
}

void cmd_reset_desktop(std::string_view) {
    if (!require_root("reset-desktop"))
        return;

    if (fs::remove(DESKTOP_SETTINGS))
        log::print("reset-desktop: masaüstü ayarları varsayılana döndü\n");
    else
        log::print("reset-desktop: ayar dosyası yok ya da silinemedi\n");
}

} // namespace kernel::rescue
