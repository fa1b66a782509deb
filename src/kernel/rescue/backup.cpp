// Backing up, restoring and deleting the users' data. A backup is a folder with sealed copies of /home and /etc and a
// sealed list of them. Whoever holds the medium can read and change every byte of it, whatever owners and modes it
// shows, and can bring it to another machine and back; so every copy is sealed under a key that only root can read and
// that never leaves the system disk, and a restore believes only what opens: the list says which folders and files
// there are and whose they are, and each file opens only as the one the list names in that backup.
#include <algorithm>
#include <map>

#include "abi/machine.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/hex.h"
#include "drivers/rtc.h"
#include "fs/permissions.h"
#include "fs/permissions_rules.h"
#include "fs/vfs.h"
#include "gfx/parallel.h"
#include "gui/compositor.h"
#include "gui/theme.h"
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

constexpr std::string_view KEY_FOLDER = abi::MACHINE_STATE;
constexpr std::string_view KEY_FILE = "/var/kovra/backup-key";
constexpr std::string_view HISTORY_FILE = "/var/kovra/backups";
constexpr std::string_view HISTORY_DRAFT = "/var/kovra/backups.new";
static_assert(KEY_FILE.starts_with(KEY_FOLDER) && HISTORY_FILE.starts_with(KEY_FOLDER));

constexpr std::string_view MANIFEST_FILE = "manifest";

// The date and time in a backup's name, or its id without a clock, so that two backups never share one.
std::string backup_stamp(const BackupId& id, const std::optional<drivers::rtc::DateTime>& now) {
    if (!now)
        return crypto::to_hex(id);
    return base::format("{:04}{:02}{:02}-{:02}{:02}", now->year, now->month, now->day, now->hour, now->minute);
}

// The time that a backup's list keeps.
std::string list_time(const std::optional<drivers::rtc::DateTime>& now) {
    if (!now)
        return "";
    return base::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", now->year, now->month, now->day, now->hour, now->minute,
                        now->second);
}

// How a backup is named to the administrator.
std::string described(const BackupMark& mark) {
    if (mark.number == 0)
        return "tarihi ve sırası bilinmeyen eski biçimde bir yedek";
    return base::format("bu makinenin {}. yedeği, {}", mark.number,
                        mark.made.empty() ? "tarihi bilinmiyor" : base::format("{} (UTC) tarihli", mark.made));
}

// Where a backup keeps its copy of an absolute path.
std::string inside(std::string_view backup, std::string_view path) {
    return fs::join(backup, path.substr(1));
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
    log::print("  ! {}{}\n", base::printable(path), why);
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

static_assert(TAG_DIGITS == 2 * SEAL_TAG_BYTES);

// The first walk of a backup: what each home's entries would take of the list.
class Measurer final : public TreeVisitor {
public:
    explicit Measurer(ListBudget& budget) : budget_(budget) {}

    bool visit(std::string_view path, const fs::Result<fs::Metadata>& found) override {
        if (found)
            budget_.measure(path, found->is_directory());
        return found && found->is_directory();
    }

private:
    ListBudget& budget_;
};

// Copies /home and /etc into a new backup, sealing each file, and then seals the list of what it copied. Each entry
// is charged to its home's share of the list before it is copied; a home that the list cannot hold is named and left
// out whole, and the rest is backed up.
class Writer final : public TreeVisitor {
public:
    Writer(const SealKey& key, std::string_view backup, BackupMark mark, ListBudget& budget,
           std::vector<std::string> left_out)
        : key_(key), backup_(backup), manifest_{.mark = std::move(mark)}, budget_(budget),
          left_out_(std::move(left_out)) {}

    bool visit(std::string_view path, const fs::Result<fs::Metadata>& original) override {
        if (!original) {
            count_failure(path, "", counters_);
            return false;
        }
        if (std::ranges::contains(left_out_, path)) {
            count_failure(path, " (adları içerik listesine sığmıyor; bu ev yedeklenmedi)", counters_);
            return false;
        }
        if (!budget_.take(path, original->is_directory())) {
            count_failure(path, " (içerik listesi dolu)", counters_);
            return false;
        }
        if (original->is_directory())
            return copy_folder(path, *original);
        copy_file(path, *original);
        return false;
    }

    void unlisted(std::string_view path) override { count_failure(path, "", counters_); }

    const CopyCounters& counters() const { return counters_; }
    const BackupManifest& manifest() const { return manifest_; }

    // Last, so that a backup cut short has no list and restores nothing. False when the list could not be written.
    bool finish() {
        const std::string text = format_manifest(manifest_);
        if (text.size() > MAX_MANIFEST_BYTES)
            return false;
        const auto sealed = seal(key_, MANIFEST_LABEL, random::next<Nonce>(), base::as_bytes(text));
        return sealed && fs::write_all(fs::join(backup_, MANIFEST_FILE), sealed->span());
    }

private:
    void copy_file(std::string_view path, const fs::Metadata& original) {
        auto sealed = read_with_room(path);
        if (!sealed)
            return count_failure(path, "", counters_);
        seal_in_place(key_, file_label(manifest_.mark.id, path), random::next<Nonce>(), sealed->span(),
                      gfx::parallel::for_each);
        if (!fs::write_all(inside(backup_, path), sealed->span()))
            return count_failure(path, "", counters_);
        manifest_.entries.push_back({.path{path},
                                     .mode = original.mode,
                                     .uid = original.uid,
                                     .gid = original.gid,
                                     .size = sealed->size() - SEAL_HEAD_BYTES - SEAL_TAG_BYTES,
                                     .tag = crypto::to_hex(tag_of(sealed->span()))});
        ++counters_.files;
    }

    // A folder is listed only once its copy is there, and walked into only then.
    bool copy_folder(std::string_view path, const fs::Metadata& original) {
        if (!fs::mkdir_as(inside(backup_, path), users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER)) {
            count_failure(inside(backup_, path), "", counters_);
            return false;
        }
        manifest_.entries.push_back(
            {.path{path}, .directory = true, .mode = original.mode, .uid = original.uid, .gid = original.gid});
        return true;
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    ListBudget& budget_;
    std::vector<std::string> left_out_;
    CopyCounters counters_;
};

// Why a list is not believed.
enum class ListError { Missing, TooLarge, Unsound };

// At most `limit` bytes of a file; a file that holds more is never read, and says so in `too_large`.
fs::Result<base::Buffer<>> read_at_most(std::string_view path, uint64_t limit, bool& too_large) {
    fs::vfs::File file = TRY(fs::vfs::File::open(path, fs::vfs::READ));
    const uint64_t size = TRY(file.checked_size());
    too_large = size > limit;
    if (too_large)
        return std::unexpected(fs::FsError::NoSpace);
    // One byte more than it holds, so that a file that grows in the meantime is seen, and not read on.
    auto whole = TRY_OR(base::Buffer<>::create(size + 1), fs::FsError::NoSpace);
    const uint64_t read = TRY(file.read(whole.span()));
    if (read > size)
        return std::unexpected(fs::FsError::Corrupt);
    whole.truncate(read);
    return whole;
}

// The list as the restore believes it: no larger than a backup writes, sealed under this machine's key for its kind.
std::expected<BackupManifest, ListError> verified_manifest(std::string_view backup, const SealKey& key) {
    bool too_large = false;
    const auto sealed =
        read_at_most(fs::join(backup, MANIFEST_FILE), SEAL_HEAD_BYTES + MAX_MANIFEST_BYTES + SEAL_TAG_BYTES, too_large);
    if (!sealed)
        return std::unexpected(too_large ? ListError::TooLarge : ListError::Missing);
    for (const bool numbered : {true, false}) {
        const auto text = unseal(key, numbered ? MANIFEST_LABEL : UNNUMBERED_MANIFEST_LABEL, sealed->span());
        auto manifest = text ? parse_manifest(base::as_text(text->span()), BACKED_UP, numbered) : std::nullopt;
        if (manifest)
            return *std::move(manifest);
    }
    return std::unexpected(ListError::Unsound);
}

BackupHistory read_history() {
    const auto text = fs::read_all(HISTORY_FILE);
    return text ? parse_history(base::as_text(text->span())) : BackupHistory{};
}

// Written beside its place and moved over it, so that a cut leaves the old history whole.
void keep_history(const BackupHistory& history) {
    const auto kept = [&]() -> fs::Result<> {
        TRY(fs::write_all(HISTORY_DRAFT, base::as_bytes(format_history(history))));
        TRY(tolerating(fs::FsError::NotSupported, fs::chmod(HISTORY_DRAFT, PRIVATE_FILE)));
        return fs::rename(HISTORY_DRAFT, HISTORY_FILE);
    }();
    if (!kept)
        log::print("uyarı: {} yazılamadı: {}\n", HISTORY_FILE, kept.error());
}

// Takes back what the list names, as the list says, and notices what it does not.
class Restorer final : public TreeVisitor {
public:
    Restorer(const SealKey& key, std::string_view backup, BackupManifest manifest)
        : key_(key), backup_(backup), manifest_(std::move(manifest)) {
        for (const BackupEntry& entry : manifest_.entries)
            named_.emplace(entry.path, entry.directory);
    }

    CopyCounters run() {
        for (const std::string_view folder : BACKED_UP)
            walk_tree(inside(backup_, folder), *this);
        for (const BackupEntry& entry : manifest_.entries)
            restore(entry);
        return counters_;
    }

    // What the medium has and the list does not is named and left there, and nothing below it is looked at.
    bool visit(std::string_view copy, const fs::Result<fs::Metadata>& found) override {
        const auto named = named_.find(copy.substr(backup_.size()));
        if (named == named_.end()) {
            if (found)
                count_failure(copy, " (içerik listesinde yok)", counters_);
            return false;
        }
        return named->second && found && found->is_directory();
    }

private:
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
        auto sealed = found->size == SEAL_HEAD_BYTES + entry.size + SEAL_TAG_BYTES
                          ? fs::read_all(copy)
                          : std::unexpected(fs::FsError::Corrupt);
        if (!sealed)
            return count_failure(copy, "", counters_);
        const auto contents = crypto::to_hex(tag_of(sealed->span())) == entry.tag
                                  ? unseal_in_place(key_, file_label(manifest_.mark.id, entry.path), sealed->span(),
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

// A backup without a list gives back only the administrator's own home, with owners and modes worked out here, and
// only what opens under this machine's key: owners and modes on any medium prove nothing, so a copy that is not
// sealed is refused on ext2 as everywhere.
CopyCounters restore_older(std::string_view backup, const SealKey& key) {
    const auto open = [&](std::string_view, std::string_view original, base::Buffer<> contents) {
        return open_older(key, backup, original, contents.span());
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
    const auto now = drivers::rtc::now();
    // Walked, so that the test below sees where the copy really goes.
    const auto walked =
        fs::walked_path(fs::join("/", base::format("{}/kovra-backup-{}", directory, backup_stamp(id, now))));
    if (!walked)
        return log::print("backup: {}: {}\n", directory, walked.error());
    const std::string& backup = *walked;
    for (const std::string_view folder : BACKED_UP) {
        if (fs::is_below(backup, folder))
            return log::print("backup: {} oluşturulamadı (yedek {} içinde olamaz)\n", backup, folder);
    }
    const auto key = seal_key(true);
    if (!key)
        return log::print("backup: {} oluşturulamadı\n", KEY_FILE);
    if (!fs::mkdir_as(backup, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
        return log::print("backup: {} oluşturulamadı\n", backup);

    BackupHistory history = read_history();
    const BackupMark mark{.id = id, .number = next_number(history), .made = list_time(now)};
    ListBudget budget{mark};
    Measurer measurer{budget};
    for (const std::string_view folder : BACKED_UP)
        walk_tree(folder, measurer);
    Writer writer{*key, backup, mark, budget, budget.plan()};
    for (const std::string_view folder : BACKED_UP)
        walk_tree(folder, writer);
    const CopyCounters& counters = writer.counters();

    // A backup counts as made only when the restore's own reading of its list, as it lies on the medium, accepts it.
    const auto written = writer.finish() ? verified_manifest(backup, *key) : std::unexpected(ListError::Missing);
    if (!written || written->mark != writer.manifest().mark ||
        written->entries.size() != writer.manifest().entries.size())
        return log::print("backup: {} yapılamadı: içerik listesi yazılamadı ya da geri okunamadı; bu yedek geri "
                          "yüklenemez ({} dosya, {} hata)\n",
                          backup, counters.files, counters.errors);
    history.made = written->mark;
    keep_history(history);
    log::print("backup: {} dosya → {} ({} hata)\n", counters.files, backup, counters.errors);
}

void cmd_restore(std::string_view directory) {
    if (directory.empty())
        return shell::print_usage("restore");
    if (!require_recovery("restore"))
        return;
    const auto walked = fs::walked_path(fs::join("/", directory));
    if (!walked)
        return log::print("restore: {}: {}\n", directory, walked.error());
    const std::string& backup = *walked;
    if (backup == "/")
        return shell::print_usage("restore");

    if (!fs::stat(inside(backup, SETTINGS)))
        return log::print("restore: {} bir Kovra yedeği değil (etc/ yok)\n", backup);
    const auto key = seal_key(false);
    if (!key)
        return log::print("restore: {} okunamadı: {}\n", KEY_FILE, key.error());

    const bool listed = fs::stat(fs::join(backup, MANIFEST_FILE)).has_value();
    auto manifest = listed ? verified_manifest(backup, *key) : std::unexpected(ListError::Missing);
    if (listed && !manifest && manifest.error() == ListError::TooLarge)
        return log::print("restore: {} içerik listesi bir yedeğinkinden büyük; okunmadı, hiçbir şey geri "
                          "yüklenmedi\n",
                          backup);
    if (listed && !manifest)
        return log::print("restore: {} içerik listesi doğrulanamadı (değiştirilmiş ya da başka bir makinenin); "
                          "hiçbir şey geri yüklenmedi\n",
                          backup);

    BackupHistory history = read_history();
    if (manifest) {
        log::print("restore: {}: {}\n", backup, described(manifest->mark));
        if (is_older(manifest->mark, history) &&
            !confirm(
                base::format("Bu yedek, bu makinede yapılan son yedekten ({}) daha eski.", described(*history.made)),
                "eski"))
            return log::print("restore: iptal edildi\n");
    } else {
        log::print("restore: {} eski biçimde, içerik listesi yok: hesaplar ve başka kullanıcıların dosyaları geri "
                   "yüklenmez, yalnızca kendi ev klasörün\n",
                   backup);
    }
    if (!confirm("Yedekteki /home ve /etc dosyaları mevcutların üzerine yazılacak.", "restore"))
        return log::print("restore: iptal edildi\n");

    CopyCounters counters;
    if (manifest) {
        const BackupMark mark = manifest->mark;
        counters = Restorer{*key, backup, *std::move(manifest)}.run();
        history.restored = mark;
        keep_history(history);
    } else {
        counters = restore_older(backup, *key);
    }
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
    const auto settings = prefs.serialize();
    if (!settings)
        return log::print("reset-desktop: ayarlar yazılamadı ({}); dosya değişmedi\n", settings.error());
    if (fs::write_all(DESKTOP_SETTINGS, base::as_bytes(*settings)))
        log::print("reset-desktop: masaüstü ayarları varsayılana döndü\n");
    else
        log::print("reset-desktop: ayar dosyası yok ya da silinemedi\n");
}

} // namespace kernel::rescue
