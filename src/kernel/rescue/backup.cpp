// Backing up, restoring and deleting the users' data. A backup is a plain folder with copies of /home and /etc.
// On a volume that keeps owners the copies keep them too, and a restore trusts a backup only where nobody but root
// could have changed it. On one that does not, any user, and anyone who takes the medium away, could read every copy
// and change it for the next restore; so there each file is sealed under a key that only root can read and that never
// leaves the system disk, and a restore takes back nothing that does not open.
#include <algorithm>

#include "base/text.h"
#include "drivers/rtc.h"
#include "fs/permissions.h"
#include "fs/permissions_rules.h"
#include "fs/vfs.h"
#include "kernel/random.h"
#include "kernel/rescue/checks.h"
#include "kernel/rescue/rescue.h"
#include "kernel/rescue/seal.h"
#include "kernel/rescue/tree.h"
#include "kernel/shell/commands.h"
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

constexpr std::string_view KEY_FOLDER = "/var/kovra";
constexpr std::string_view KEY_FILE = "/var/kovra/backup-key";

// The date and time in a backup's name, or "backup" without a clock.
std::string backup_stamp() {
    const auto now = drivers::rtc::now();
    if (!now)
        return "backup";
    return base::format("{:04}{:02}{:02}-{:02}{:02}", now->year, now->month, now->day, now->hour, now->minute);
}

// Where a backup keeps its copy of an absolute path.
std::string inside(std::string_view backup, std::string_view path) {
    return fs::normalize(backup, path.substr(1));
}

Rights as_in_original(std::string_view, const fs::Metadata& original) {
    return {original.uid, original.gid, original.mode};
}

fs::Result<> tolerating(fs::FsError harmless, fs::Result<> result) {
    return !result && result.error() == harmless ? fs::Result<>{} : result;
}

// The folder is closed before the key is written into it, so that nobody can open the key in between.
fs::Result<SealKey> make_key() {
    const SealKey key = random::next<SealKey>();
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(fs::split(KEY_FOLDER)->parent, 0, 0, 0755)));
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(KEY_FOLDER, 0, 0, PRIVATE_FOLDER)));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(KEY_FOLDER, PRIVATE_FOLDER)));
    auto file = TRY(fs::vfs::File::open(KEY_FILE, fs::vfs::REPLACE | fs::vfs::CREATE_ONLY));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(KEY_FILE, PRIVATE_FILE)));
    TRY(file.write_all(key));
    return key;
}

// This machine's key for sealed backups; the first backup that needs one makes it. One that cannot be read is never
// replaced, since the backups sealed under it would be lost.
fs::Result<SealKey> seal_key(bool make) {
    const auto stored = fs::read_all(KEY_FILE);
    if (!stored && make && stored.error() == fs::FsError::NotFound) {
        // Another backup may have made one in the meantime: then that is the key.
        const auto made = make_key();
        return !made && made.error() == fs::FsError::Exists ? seal_key(false) : made;
    }
    if (!stored)
        return std::unexpected(stored.error());

    SealKey key;
    if (stored->size() != key.size())
        return std::unexpected(fs::FsError::Corrupt);
    std::ranges::copy(stored->span(), key.begin());
    return key;
}

// A sealed file names its backup and its place in the system, so that it opens nowhere else.
class Seals {
public:
    Seals(const SealKey& key, std::string_view backup) : key_(key), backup_(fs::last_name(backup)) {}

    std::optional<base::Buffer<>> seal(std::string_view original, base::Bytes contents) const {
        return rescue::seal(key_, label(original), random::next<Nonce>(), contents);
    }

    std::optional<base::Buffer<>> open(std::string_view original, base::Bytes sealed) const {
        return unseal(key_, label(original), sealed);
    }

private:
    std::string label(std::string_view original) const { return base::format("{}{}", backup_, original); }

    SealKey key_;
    std::string backup_;
};

// FAT keeps no owners and modes, so those of a backup on it are worked out from its own list of accounts.
class RebuiltRights {
public:
    RebuiltRights(std::string_view backup, const Seals& seals) {
        const auto saved = fs::read_all(inside(backup, users::USERS_FILE));
        const auto opened = saved ? seals.open(users::USERS_FILE, saved->span()) : std::nullopt;
        accounts_ = opened ? users::parse_accounts(base::as_text(opened->span())) : *users::USERS.lock();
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
            return !fs::rules::allow_reading("", path);
        return original.is_directory() ? fs::split(path)->parent == HOMES : path.ends_with(ONLINE_SESSION);
    }

    std::vector<users::User> accounts_;
};

CopyCounters copy_back(std::string_view backup, RightsRule rule, ContentsRule contents) {
    CopyCounters counters;
    for (const std::string_view folder : BACKED_UP) {
        if (fs::stat(inside(backup, folder)))
            copy_tree(inside(backup, folder), folder, rule, contents, counters);
    }
    return counters;
}

CopyCounters copy_back_sealed(std::string_view backup, const SealKey& key) {
    const Seals seals{key, backup};
    const auto open = [&](std::string_view, std::string_view original, base::Buffer<> sealed) {
        return seals.open(original, sealed.span());
    };
    return copy_back(backup, RebuiltRights{backup, seals}, open);
}

void reload_accounts() {
    if (const auto reloaded = users::reload(); !reloaded)
        log::serial("recovery: cannot read {}: {}\n", users::USERS_FILE, reloaded.error());
}

} // namespace

void cmd_backup(std::string_view directory) {
    if (directory.empty())
        return shell::print_usage("backup");
    if (!require_root("backup"))
        return;

    const std::string backup = fs::normalize("/", base::format("{}/kovra-backup-{}", directory, backup_stamp()));
    for (const std::string_view folder : BACKED_UP) {
        if (fs::is_below(backup, folder))
            return log::print("backup: {} oluşturulamadı (yedek {} içinde olamaz)\n", backup, folder);
    }
    const bool sealed = !fs::keeps_owners(backup);
    const auto key = sealed ? seal_key(true) : SealKey{};
    if (!key)
        return log::print("backup: {} oluşturulamadı\n", KEY_FILE);
    if (!fs::mkdir_as(backup, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
        return log::print("backup: {} oluşturulamadı\n", backup);

    const Seals seals{*key, backup};
    const auto seal = [&](std::string_view original, std::string_view, base::Buffer<> contents) {
        return seals.seal(original, contents.span());
    };
    CopyCounters counters;
    for (const std::string_view folder : BACKED_UP)
        copy_tree(folder, inside(backup, folder), as_in_original, sealed ? ContentsRule{seal} : unchanged, counters);
    log::print("backup: {} dosya → {} ({} hata)\n", counters.files, backup, counters.errors);
}

void cmd_restore(std::string_view directory) {
    const std::string backup = fs::normalize("/", directory);
    if (backup == "/")
        return shell::print_usage("restore");
    if (!require_recovery("restore"))
        return;

    if (!fs::stat(inside(backup, SETTINGS)))
        return log::print("restore: {} bir Kovra yedeği değil (etc/ yok)\n", backup);
    const bool sealed = !fs::keeps_owners(backup);
    const auto key = sealed ? seal_key(false) : SealKey{};
    if (!key)
        return log::print("restore: {} okunamadı: {}\n", KEY_FILE, key.error());
    if (!sealed && !fs::only_root_could_change(backup))
        return log::print("restore: {} başka bir kullanıcının değiştirebileceği bir yerde; geri yüklenmedi\n", backup);
    if (!confirm("Yedekteki /home ve /etc dosyaları mevcutların üzerine yazılacak.", "restore"))
        return log::print("restore: iptal edildi\n");

    const CopyCounters counters =
        sealed ? copy_back_sealed(backup, *key) : copy_back(backup, as_in_original, unchanged);
    reload_accounts();
    log::print("restore: {} dosya ({} hata)\n", counters.files, counters.errors);
}

void cmd_factory_reset(std::string_view) {
    if (!require_recovery("factory-reset"))
        return;
    if (!confirm("TÜM kullanıcı hesapları, ev klasörleri ve ayarlar silinecek.", "RESET"))
        return log::print("factory-reset: iptal edildi\n");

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
