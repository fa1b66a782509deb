// Backing up, restoring and deleting the users' data. A backup is a folder with sealed copies of /home and /etc and a
// sealed list of them. Whoever holds the medium can read and change every byte of it, whatever owners and modes it
// shows, and can bring it to another machine and back; so every copy is sealed under a key that only root can read and
// that never leaves the system disk, and a restore believes only what opens: the list says which folders and files
// there are and whose they are, and each file opens only as the one the list names in that backup.
#include <algorithm>
#include <map>

#include "base/text.h"
#include "base/utf8.h"
#include "crypto/hex.h"
#include "drivers/rtc.h"
#include "fs/permissions.h"
#include "gfx/parallel.h"
#include "gui/compositor.h"
#include "gui/theme.h"
#include "fs/permissions_rules.h"
#include "fs/vfs.h"
#include "kernel/random.h"
#include "kernel/rescue/checks.h"
#include "kernel/rescue/manifest.h"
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

constexpr std::string_view MANIFEST_FILE = "manifest";

// The date and time in a backup's name, or its id without a clock, so that two backups never share one.
std::string backup_stamp(const BackupId& id) {
    const auto now = drivers::rtc::now();
    if (!now)
        return crypto::to_hex(id);
    return base::format("{:04}{:02}{:02}-{:02}{:02}", now->year, now->month, now->day, now->hour, now->minute);
}

// Where a backup keeps its copy of an absolute path.
std::string inside(std::string_view backup, std::string_view path) {
    return fs::normalize(backup, path.substr(1));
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

// A backup made before the list named its files by the folder's name and their place in the system.
std::optional<base::Buffer<>> open_older(const SealKey& key, std::string_view backup, std::string_view original,
                                         base::Bytes sealed) {
    return unseal(key, base::format("{}{}", fs::last_name(backup), original), sealed);
}

// An older backup says nothing that can be believed about owners and modes, so they are worked out from the accounts
// of this system.
class RebuiltRights {
public:
    explicit RebuiltRights(std::vector<users::User> accounts) : accounts_(std::move(accounts)) {}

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

void count_failure(std::string_view path, std::string_view why, CopyCounters& counters) {
    log::print("  ! {}{}\n", path, why);
    ++counters.errors;
}

// The whole file, with room around it for its seal.
fs::Result<base::Buffer<>> read_with_room(std::string_view path) {
    fs::vfs::File file = TRY(fs::vfs::File::open(path, fs::vfs::READ));
    const uint64_t size = TRY(file.checked_size());
    auto whole = TRY_OR(base::Buffer<>::create(SEAL_HEAD_BYTES + size + SEAL_TAG_BYTES), fs::FsError::NoSpace);
    const uint64_t read = TRY(file.read(whole.span().subspan(SEAL_HEAD_BYTES, size)));
    whole.truncate(SEAL_HEAD_BYTES + read + SEAL_TAG_BYTES);
    return whole;
}

// Copies /home and /etc into a new backup, sealing each file, and then seals the list of what it copied.
class Writer {
public:
    Writer(const SealKey& key, std::string_view backup, const BackupId& id)
        : key_(key), backup_(backup), manifest_{.id = id} {}

    void copy(std::string_view path) {
        const auto original = fs::stat(path);
        if (!original)
            return count_failure(path, "", counters_);
        if (original->is_directory())
            return copy_folder(path, *original);

        auto sealed = read_with_room(path);
        if (!sealed)
            return count_failure(path, "", counters_);
        seal_in_place(key_, file_label(manifest_.id, path), random::next<Nonce>(), sealed->span(),
                      gfx::parallel::for_each);
        if (!fs::write_all(inside(backup_, path), sealed->span()))
            return count_failure(path, "", counters_);
        manifest_.entries.push_back({.path{path},
                                     .mode = original->mode,
                                     .uid = original->uid,
                                     .gid = original->gid,
                                     .size = sealed->size() - SEAL_HEAD_BYTES - SEAL_TAG_BYTES,
                                     .tag = crypto::to_hex(tag_of(sealed->span()))});
        ++counters_.files;
    }

    // Last, so that a backup cut short has no list and restores nothing.
    CopyCounters finish() {
        const std::string text = format_manifest(manifest_);
        const auto sealed = seal(key_, MANIFEST_LABEL, random::next<Nonce>(), base::as_bytes(text));
        if (!sealed || !fs::write_all(fs::normalize(backup_, MANIFEST_FILE), sealed->span()))
            count_failure(fs::normalize(backup_, MANIFEST_FILE), "", counters_);
        return counters_;
    }

private:
    void copy_folder(std::string_view path, const fs::Metadata& original) {
        if (!fs::mkdir_as(inside(backup_, path), users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
            return count_failure(inside(backup_, path), "", counters_);
        manifest_.entries.push_back(
            {.path{path}, .directory = true, .mode = original.mode, .uid = original.uid, .gid = original.gid});

        const auto entries = entries_of(path);
        if (!entries)
            return count_failure(path, "", counters_);
        for (const fs::Metadata& entry : *entries)
            copy(fs::normalize(path, entry.name));
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    CopyCounters counters_;
};

std::optional<BackupManifest> verified_manifest(std::string_view backup, const SealKey& key) {
    const auto sealed = fs::read_all(fs::normalize(backup, MANIFEST_FILE));
    const auto text = sealed ? unseal(key, MANIFEST_LABEL, sealed->span()) : std::nullopt;
    if (!text)
        return std::nullopt;
    return parse_manifest(base::as_text(text->span()), BACKED_UP);
}

// Takes back what the list names, as the list says, and notices what it does not.
class Restorer {
public:
    Restorer(const SealKey& key, std::string_view backup, BackupManifest manifest)
        : key_(key), backup_(backup), manifest_(std::move(manifest)) {
        for (const BackupEntry& entry : manifest_.entries)
            named_.emplace(entry.path, entry.directory);
    }

    CopyCounters run() {
        for (const std::string_view folder : BACKED_UP)
            notice_extras(folder);
        for (const BackupEntry& entry : manifest_.entries)
            restore(entry);
        return counters_;
    }

private:
    // What the medium has and the list does not is named and left there, and nothing below it is looked at.
    void notice_extras(std::string_view original) {
        const std::string copy = inside(backup_, original);
        const auto named = named_.find(original);
        if (named == named_.end()) {
            if (fs::stat(copy))
                count_failure(copy, " (içerik listesinde yok)", counters_);
            return;
        }
        if (!named->second)
            return;
        for (const fs::Metadata& entry : entries_of(copy).value_or(std::vector<fs::Metadata>{}))
            notice_extras(fs::normalize(original, entry.name));
    }

    void restore(const BackupEntry& entry) {
        const Rights rights{entry.uid, entry.gid, entry.mode};
        if (entry.directory) {
            if (!provide_directory(entry.path, rights))
                count_failure(entry.path, "", counters_);
            return;
        }

        // The size is looked at first, so that a large file put in a copy's place is never read.
        const std::string copy = inside(backup_, entry.path);
        const auto found = fs::stat(copy);
        if (!found)
            return count_failure(copy, " (yedekte yok)", counters_);
        auto sealed = found->size == SEAL_HEAD_BYTES + entry.size + SEAL_TAG_BYTES ? fs::read_all(copy)
                                                                                   : std::unexpected(fs::FsError::Corrupt);
        if (!sealed)
            return count_failure(copy, "", counters_);
        const auto contents = crypto::to_hex(tag_of(sealed->span())) == entry.tag
                                  ? unseal_in_place(key_, file_label(manifest_.id, entry.path), sealed->span(),
                                                    gfx::parallel::for_each)
                                  : std::nullopt;
        if (!contents || contents->size() != entry.size || !put_file(entry.path, *contents, rights))
            return count_failure(copy, "", counters_);
        ++counters_.files;
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    std::map<std::string, bool, std::less<>> named_; // whether each is a folder
    CopyCounters counters_;
};

// A backup without a list gives back only the administrator's own home, with owners and modes worked out here.
CopyCounters restore_older(std::string_view backup, const SealKey& key) {
    const bool sealed = !fs::keeps_owners(backup);
    const auto open = [&](std::string_view, std::string_view original, base::Buffer<> contents) {
        return sealed ? open_older(key, backup, original, contents.span()) : std::optional{std::move(contents)};
    };
    const RebuiltRights rights{*users::USERS.lock()};
    CopyCounters counters;
    if (const auto session = users::current_session(); session && fs::stat(inside(backup, session->home)))
        copy_tree(inside(backup, session->home), session->home, rights, open, counters);
    return counters;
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

    const auto id = random::next<BackupId>();
    const std::string backup = fs::normalize("/", base::format("{}/kovra-backup-{}", directory, backup_stamp(id)));
    for (const std::string_view folder : BACKED_UP) {
        if (fs::is_below(backup, folder))
            return log::print("backup: {} oluşturulamadı (yedek {} içinde olamaz)\n", backup, folder);
    }
    const auto key = seal_key(true);
    if (!key)
        return log::print("backup: {} oluşturulamadı\n", KEY_FILE);
    if (!fs::mkdir_as(backup, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
        return log::print("backup: {} oluşturulamadı\n", backup);

    Writer writer{*key, backup, id};
    for (const std::string_view folder : BACKED_UP)
        writer.copy(folder);
    const CopyCounters counters = writer.finish();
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
    const auto key = seal_key(false);
    if (!key)
        return log::print("restore: {} okunamadı: {}\n", KEY_FILE, key.error());

    const bool listed = fs::stat(fs::normalize(backup, MANIFEST_FILE)).has_value();
    auto manifest = listed ? verified_manifest(backup, *key) : std::nullopt;
    if (listed && !manifest)
        return log::print("restore: {} içerik listesi doğrulanamadı (değiştirilmiş ya da başka bir makinenin); "
                          "hiçbir şey geri yüklenmedi\n",
                          backup);
    if (!listed && fs::keeps_owners(backup) && !fs::only_root_could_change(backup))
        return log::print("restore: {} başka bir kullanıcının değiştirebileceği bir yerde; geri yüklenmedi\n", backup);
    if (!listed)
        log::print("restore: {} eski biçimde, içerik listesi yok: hesaplar ve başka kullanıcıların dosyaları geri "
                   "yüklenmez, yalnızca kendi ev klasörün\n",
                   backup);
    if (!confirm("Yedekteki /home ve /etc dosyaları mevcutların üzerine yazılacak.", "restore"))
        return log::print("restore: iptal edildi\n");

    const CopyCounters counters =
        manifest ? Restorer{*key, backup, *std::move(manifest)}.run() : restore_older(backup, *key);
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
    users::forget_all_failures();

    reload_accounts();
    log::print("factory-reset: tamam ({} silinemeyen öğe). Yeniden başlatınca ilk kurulum açılır.\n", left);
}

void cmd_reset_desktop(std::string_view) {
    if (!require_root("reset-desktop"))
        return;

    // The one who asked forgets what he chose for himself; the other accounts' choices and the machine's settings
    // (sound, power, input, clock, display) stay. With nobody signed in it is the machine's look that goes.
    const auto session = users::current_session();
    const std::optional<uint32_t> asker = session ? std::optional{session->uid} : std::nullopt;
    if (gui::set("action", "reset", asker.value_or(users::ROOT_UID)))
        return log::print("reset-desktop: masaüstü ayarları varsayılana döndü\n");

    const auto text = fs::read_all(DESKTOP_SETTINGS);
    if (!text)
        return log::print("reset-desktop: ayar dosyası yok ya da silinemedi\n");
    gui::theme::Prefs prefs = gui::theme::Prefs::parse(base::utf8::lossy(text->span()));
    if (asker)
        prefs.forget(*asker);
    else
        prefs = prefs.after_reset();
    if (fs::write_all(DESKTOP_SETTINGS, base::as_bytes(prefs.serialize())))
        log::print("reset-desktop: masaüstü ayarları varsayılana döndü\n");
    else
        log::print("reset-desktop: ayar dosyası yok ya da silinemedi\n");
}

} // namespace kernel::rescue
