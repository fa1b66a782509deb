// Restoring a backup as one step that finishes or says so. The list is believed, never the medium: it says which
// folders and files there are, whose they are and where each sealed copy lies, and each copy opens only as the one
// it names in that backup. Before the first change the restore checks that the volumes have room for everything and
// writes down its plan; each file is written beside its place and renamed over it, the one it replaces kept aside, so
// that a cut leaves every file as it was or as in the backup; the accounts come last; and the plan and what was kept
// aside go only when everything has been tried. A boot that finds the plan says so; running the same restore again
// finishes it, and `restore --undo` puts back what was there before it.
#include <algorithm>
#include <map>

#include "base/text.h"
#include "crypto/hex.h"
#include "fs/mount.h"
#include "fs/permissions_rules.h"
#include "fs/vfs.h"
#include "gfx/parallel.h"
#include "kernel/rescue/backup_files.h"
#include "kernel/rescue/backup_keys.h"
#include "kernel/rescue/checks.h"
#include "kernel/rescue/rescue.h"
#include "kernel/rescue/restore_plan.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/input.h"
#include "kernel/users.h"
#include "log/log.h"
#include "sched/process.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view ONLINE_SESSION = "/.config/kovra/session"; // below a home

// The name that a file is written under, in its folder, before it is renamed into place.
constexpr std::string_view BESIDE = ".kovra-restore";

// How a backup is named to the administrator.
std::string described(const BackupMark& mark) {
    if (mark.number == 0)
        return "tarihi ve sırası bilinmeyen eski biçimde bir yedek";
    return base::format("bu makinenin {}. yedeği, {}", mark.number,
                        mark.made.empty() ? "tarihi bilinmiyor" : base::format("{} (UTC) tarihli", mark.made));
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

// What a file takes of a volume at most: its blocks, rounded up, and those that index them.
uint64_t footprint(uint64_t size) {
    constexpr uint64_t BLOCK = 4096;
    return (size + BLOCK - 1) / BLOCK * BLOCK + BLOCK * (1 + size / (1 << 20));
}

std::string mebibytes(uint64_t bytes) {
    return base::format("{} MiB", (bytes + (1 << 20) - 1) >> 20);
}

// The folder, one in /home and one in /etc so that a rename never leaves its volume, where the files that a restore
// replaces wait until it has finished.
constexpr std::string_view ASIDE = ".kovra-restore-aside";

std::string aside_folder(std::string_view root) {
    return fs::join(root, ASIDE);
}

// Where the file at `path`, entry `index` of the plan, waits.
std::string aside(std::string_view path, size_t index) {
    const std::string_view root = fs::is_below(path, HOMES) ? HOMES : SETTINGS;
    return base::format("{}/{}", aside_folder(root), index);
}

std::string beside(std::string_view path) {
    return fs::join(fs::split(path)->parent, BESIDE);
}

bool exists(std::string_view path) {
    return fs::stat(path).has_value();
}

// Takes back what the list names, as the list says, and notices what it does not.
class Restorer final : public TreeVisitor {
public:
    Restorer(const SealKey& key, std::string_view backup, BackupManifest manifest, ListKind kind)
        : key_(key), backup_(backup), manifest_(std::move(manifest)), kind_(kind) {
        for (const BackupEntry& entry : manifest_.entries)
            named_.emplace(entry.path, entry.directory);
        // The accounts last, so that until the homes are back the accounts that can finish the restore still sign in.
        std::ranges::stable_partition(manifest_.entries,
                                      [](const BackupEntry& entry) { return entry.path != users::USERS_FILE; });
    }

    // What is there now, for each entry in the order the restore takes them.
    RestorePlan plan() const {
        RestorePlan plan{.backup = backup_};
        for (const BackupEntry& entry : manifest_.entries) {
            const auto found = fs::stat(entry.path);
            PlannedEntry planned{.path = entry.path, .directory = entry.directory, .existed = found.has_value()};
            if (found && entry.directory) {
                planned.mode = found->mode;
                planned.uid = found->uid;
                planned.gid = found->gid;
            }
            plan.entries.push_back(std::move(planned));
        }
        return plan;
    }

    // Whether a plan written down earlier is this restore's.
    bool follows(const RestorePlan& plan) const {
        const auto same = [](const PlannedEntry& planned, const BackupEntry& entry) {
            return planned.path == entry.path && planned.directory == entry.directory;
        };
        return plan.backup == backup_ && std::ranges::equal(plan.entries, manifest_.entries, same);
    }

    // Nothing when the volumes have room for all of it, else what is needed and what is free on the first that has
    // too little. Every new file and folder is counted in full, since what it replaces is kept until the end.
    std::optional<std::pair<uint64_t, uint64_t>> short_of_room(const RestorePlan& plan) const {
        struct Need {
            fs::Volume volume;
            uint64_t bytes = 0;
            std::string place;
        };
        std::vector<Need> needs;
        for (size_t index = 0; index < manifest_.entries.size(); ++index) {
            const BackupEntry& entry = manifest_.entries[index];
            const auto resolved = fs::resolve(entry.path);
            if (!resolved)
                continue;
            auto need = std::ranges::find(needs, resolved->volume, &Need::volume);
            if (need == needs.end())
                need = needs.insert(needs.end(), {.volume = resolved->volume, .place{entry.path}});
            if (!entry.directory || !plan.entries[index].existed)
                need->bytes += footprint(entry.size);
        }
        for (const Need& need : needs) {
            const auto capacity = fs::capacity_of(need.place);
            if (capacity && capacity->free_bytes < need.bytes)
                return std::pair{need.bytes, capacity->free_bytes};
        }
        return std::nullopt;
    }

    CopyCounters run(const RestorePlan& plan) {
        if (kind_ != ListKind::Stored) {
            for (const std::string_view folder : BACKED_UP)
                walk_tree(inside(backup_, folder), *this);
        }
        std::string_view part;
        for (size_t index = 0; index < manifest_.entries.size(); ++index) {
            const BackupEntry& entry = manifest_.entries[index];
            const std::string_view owner = ListBudget::owner_of(entry.path);
            const std::string_view now = owner.empty() ? SETTINGS : owner;
            if (now != part && entry.path != HOMES) {
                log::print("restore: {} geri yükleniyor\n", base::printable(now));
                part = now;
            }
            restore(entry, index, plan.entries[index]);
        }
        return counters_;
    }

    // What an older medium has and the list does not is named and left there, and nothing below it is looked at.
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
    std::string copy_of(const BackupEntry& entry) const {
        return kind_ == ListKind::Stored ? fs::join(backup_, copy_place(entry.copy)) : inside(backup_, entry.path);
    }

    void restore(const BackupEntry& entry, size_t index, const PlannedEntry& planned) {
        const Rights rights{entry.uid, entry.gid, entry.mode};
        if (entry.directory) {
            if (!provide_directory(entry.path, rights))
                count_failure(entry.path, "", counters_);
            return;
        }

        // The size is looked at first, so that a large file put in a copy's place is never read.
        const std::string copy = copy_of(entry);
        const auto found = fs::stat(copy);
        if (!found)
            return count_failure(entry.path, " (yedekte yok)", counters_);
        constexpr std::string_view CHANGED = " (yedekteki kopya değiştirilmiş)";
        if (found->size != SEAL_HEAD_BYTES + entry.size + SEAL_TAG_BYTES)
            return count_failure(entry.path, CHANGED, counters_);
        auto sealed = fs::read_all(copy);
        if (!sealed)
            return count_failure(entry.path, "", counters_);
        const auto contents = crypto::to_hex(tag_of(sealed->span())) == entry.tag
                                  ? unseal_in_place(key_, file_label(manifest_.mark.id, entry.path), sealed->span(),
                                                    gfx::parallel::for_each)
                                  : std::nullopt;
        if (!contents || contents->size() != entry.size)
            return count_failure(entry.path, CHANGED, counters_);
        if (!replace_file(entry.path, aside(entry.path, index), planned.existed, *contents, rights))
            return count_failure(entry.path, "", counters_);
        ++counters_.files;
    }

    // Written beside its place and renamed over it, so that the place holds the old file or the whole new one; the
    // file that was there first is moved aside, once, and waits there.
    static fs::Result<> replace_file(std::string_view path, std::string_view kept, bool existed, base::Bytes contents,
                                     const Rights& rights) {
        const std::string draft = beside(path);
        const auto replaced = [&]() -> fs::Result<> {
            TRY(put_file(draft, contents, rights));
            if (existed && !exists(kept) && exists(path)) {
                TRY(provide_directory(fs::split(kept)->parent, {users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER}));
                TRY(fs::rename(path, kept));
            }
            return fs::rename(draft, path);
        }();
        if (!replaced)
            (void)fs::remove(draft);
        return replaced;
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    ListKind kind_;
    std::map<std::string, bool, std::less<>> named_; // whether each is a folder
    CopyCounters counters_;
};

// Puts back what was there before a restore that did not finish, last entry first; gives the count of failures.
uint64_t undo(const RestorePlan& plan) {
    uint64_t failures = 0;
    const auto failed = [&](std::string_view path) {
        log::print("  ! {}\n", base::printable(path));
        ++failures;
    };
    for (size_t index = plan.entries.size(); index-- > 0;) {
        const PlannedEntry& entry = plan.entries[index];
        if (entry.directory) {
            const auto undone = entry.existed        ? provide_directory(entry.path, {entry.uid, entry.gid, entry.mode})
                                : exists(entry.path) ? fs::remove(entry.path)
                                                     : fs::Result<>{};
            if (!undone)
                failed(entry.path);
            continue;
        }
        if (const std::string draft = beside(entry.path); exists(draft))
            (void)fs::remove(draft);
        const std::string kept = aside(entry.path, index);
        const auto undone = entry.existed        ? (exists(kept) ? fs::rename(kept, entry.path) : fs::Result<>{})
                            : exists(entry.path) ? fs::remove(entry.path)
                                                 : fs::Result<>{};
        if (!undone)
            failed(entry.path);
    }
    return failures;
}

// What is left aside once a restore has finished or been undone.
uint64_t clear_aside() {
    uint64_t left = 0;
    for (const std::string_view root : BACKED_UP) {
        if (exists(aside_folder(root)))
            left += remove_tree(aside_folder(root));
    }
    return left;
}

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

// The key of a backup of the newest kind: this machine's own opens the backups it made, any other needs the
// passphrase, which only the console asks for.
std::optional<SealKey> backup_key(std::string_view backup) {
    bool too_large = false;
    const auto text = read_at_most(fs::join(backup, KEYS_FILE), MAX_KEYS_BYTES, too_large);
    const auto keys = text ? parse_keys(base::as_text(text->span())) : std::nullopt;
    if (!keys) {
        log::print("restore: {} anahtar dosyası okunamadı; hiçbir şey geri yüklenmedi\n", backup);
        return std::nullopt;
    }
    if (const auto machine = machine_key(false); machine) {
        if (auto key = open_with_machine_key(*keys, *machine))
            return key;
    }
    if (sched::current_process()) {
        log::print("restore: yedek parolası yalnızca konsolda sorulur\n");
        return std::nullopt;
    }
    auto key = open_with_passphrase(*keys, shell::read_secret("yedek parolası: "));
    if (!key)
        log::print("restore: yedek parolası yanlış ya da yedek değiştirilmiş; hiçbir şey geri yüklenmedi\n");
    return key;
}

struct Opened {
    SealKey key;
    std::expected<BackupManifest, ListError> manifest;
    ListKind kind = ListKind::Stored;
};

// The key and the list of a backup of any kind, or nothing when the restore stops here (and has said why).
std::optional<Opened> open_backup(std::string_view backup) {
    if (fs::stat(fs::join(backup, KEYS_FILE))) {
        const auto key = backup_key(backup);
        if (!key)
            return std::nullopt;
        constexpr ListKind NEWEST[] = {ListKind::Stored};
        return Opened{*key, verified_manifest(backup, *key, NEWEST)};
    }

    if (!fs::stat(inside(backup, SETTINGS))) {
        log::print("restore: {} bir Kovra yedeği değil (etc/ yok)\n", backup);
        return std::nullopt;
    }
    const auto key = machine_key(false);
    if (!key) {
        log::print("restore: {} okunamadı: {}\n", MACHINE_KEY_FILE, key.error());
        return std::nullopt;
    }
    if (!fs::stat(fs::join(backup, MANIFEST_FILE)))
        return Opened{*key, std::unexpected(ListError::Missing)};
    constexpr ListKind OLDER[] = {ListKind::Numbered, ListKind::Unnumbered};
    Opened opened{*key, std::unexpected(ListError::Unsound)};
    for (const ListKind kind : OLDER) {
        opened.manifest = verified_manifest(backup, *key, std::span{&kind, 1});
        opened.kind = kind;
        if (opened.manifest || opened.manifest.error() == ListError::TooLarge)
            break;
    }
    if (!opened.manifest && opened.manifest.error() == ListError::Missing)
        opened.manifest = std::unexpected(ListError::Unsound);
    return opened;
}

constexpr std::string_view UNDO = "--undo";
constexpr std::string_view PLAN_DRAFT = "/var/kovra/restore-under-way.new";

// The plan of a restore that has not finished: nothing when there is none, an error when there is one that cannot
// be read.
fs::Result<std::optional<RestorePlan>> unfinished_plan() {
    const auto text = TRY(fs::if_found(fs::read_all(RESTORE_UNDER_WAY)));
    if (!text)
        return std::nullopt;
    auto plan = parse_plan(base::as_text(text->span()));
    if (!plan)
        return std::unexpected(fs::FsError::Corrupt);
    return plan;
}

std::optional<std::string> unfinished_restore() {
    const auto plan = unfinished_plan();
    return plan && *plan ? std::optional{(*plan)->backup} : std::nullopt;
}

// The plan, before the first change; written beside its place and moved there, so that a cut leaves all or none.
fs::Result<> write_plan(const RestorePlan& plan) {
    TRY(provide_private_folder());
    TRY(fs::write_all(PLAN_DRAFT, base::as_bytes(format_plan(plan))));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(PLAN_DRAFT, PRIVATE_FILE)));
    return fs::rename(PLAN_DRAFT, RESTORE_UNDER_WAY);
}

// Once the restore has finished or been undone, what waited aside and the plan go.
void forget_plan() {
    if (const uint64_t left = clear_aside(); left != 0)
        log::print("uyarı: {} içinde {} öğe silinemedi\n", ASIDE, left);
    if (const auto removed = fs::remove(RESTORE_UNDER_WAY); !removed)
        log::print("uyarı: {} silinemedi: {}\n", RESTORE_UNDER_WAY, removed.error());
}

void undo_restore() {
    const auto plan = unfinished_plan();
    if (!plan)
        return log::print("restore: {} okunamadı: {}; hiçbir şey değiştirilmedi\n", RESTORE_UNDER_WAY, plan.error());
    if (!*plan)
        return log::print("restore: yarım kalmış bir geri yükleme yok\n");
    if (!confirm(base::format("{} geri yüklemesinden önceki hâline dönülecek.", base::printable((*plan)->backup)),
                 "undo"))
        return log::print("restore: iptal edildi\n");
    const uint64_t failures = undo(**plan);
    reload_accounts();
    if (failures != 0)
        return log::print("restore: geri alınamayan {} öğe var; geri alma yarım kaldı, yeniden deneyin\n", failures);
    forget_plan();
    log::print("restore: geri alındı\n");
}

} // namespace

void cmd_restore(std::string_view directory) {
    if (directory.empty())
        return shell::print_usage("restore");
    if (!require_recovery("restore"))
        return;
    if (directory == UNDO)
        return undo_restore();
    const auto walked = fs::walked_path(fs::join("/", directory));
    if (!walked)
        return log::print("restore: {}: {}\n", directory, walked.error());
    const std::string& backup = *walked;
    if (backup == "/")
        return shell::print_usage("restore");

    // One restore at a time: one that did not finish is finished, or undone, first.
    const auto unfinished = unfinished_plan();
    if (!unfinished)
        return log::print("restore: {} okunamadı: {}; hiçbir şey değiştirilmedi\n", RESTORE_UNDER_WAY,
                          unfinished.error());
    if (*unfinished && (*unfinished)->backup != backup)
        return log::print("restore: {} geri yüklemesi yarım kaldı; önce onu yeniden çalıştırın ya da 'restore {}' ile "
                          "geri alın\n",
                          base::printable((*unfinished)->backup), UNDO);

    auto opened = open_backup(backup);
    if (!opened)
        return;
    auto& manifest = opened->manifest;
    if (!manifest && manifest.error() == ListError::TooLarge)
        return log::print("restore: {} içerik listesi bir yedeğinkinden büyük; okunmadı, hiçbir şey geri "
                          "yüklenmedi\n",
                          backup);
    if (!manifest && manifest.error() != ListError::Missing)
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

    if (!manifest) {
        const CopyCounters counters = restore_older(backup, opened->key);
        reload_accounts();
        return log::print("restore: {} dosya ({} hata)\n", counters.files, counters.errors);
    }

    const BackupMark mark = manifest->mark;
    Restorer restorer{opened->key, backup, *std::move(manifest), opened->kind};
    if (*unfinished && !restorer.follows(**unfinished))
        return log::print("restore: {} yarım kalan geri yüklemeyle uyuşmuyor; 'restore {}' ile geri alın\n", backup,
                          UNDO);
    // Continued, a restore keeps the plan it began with, so that an undo still puts back what was there before it.
    const RestorePlan plan = *unfinished ? **unfinished : restorer.plan();
    if (const auto short_of = restorer.short_of_room(plan))
        return log::print("restore: yer yetmiyor: {} gerekiyor, {} boş; hiçbir şey değiştirilmedi\n",
                          mebibytes(short_of->first), mebibytes(short_of->second));
    if (!*unfinished) {
        if (clear_aside() != 0)
            return log::print("restore: {} boşaltılamadı; hiçbir şey değiştirilmedi\n", ASIDE);
        if (const auto written = write_plan(plan); !written)
            return log::print("restore: {} yazılamadı ({}); hiçbir şey değiştirilmedi\n", RESTORE_UNDER_WAY,
                              written.error());
    }

    const CopyCounters counters = restorer.run(plan);
    reload_accounts();
    history.restored = mark;
    keep_history(history);
    forget_plan();
    log::print("restore: {} dosya ({} hata)\n", counters.files, counters.errors);
}

void report_unfinished_restore() {
    if (const auto plan = unfinished_plan(); !plan)
        log::serial("recovery: cannot read {}: {}\n", RESTORE_UNDER_WAY, plan.error());
    if (const auto backup = unfinished_restore())
        log::serial("recovery: the restore of {} did not finish\n", base::printable(*backup));
}

void remind_unfinished_restore() {
    const auto backup = unfinished_restore();
    if (!backup)
        return;
    const std::string shown = base::printable(*backup);
    log::print("Yarım kalmış bir geri yükleme var: {}. Kurtarma kipinde (açılışta B tuşu) 'restore {}' ile "
               "tamamlayın ya da 'restore {}' ile geri alın.\n",
               shown, shown, UNDO);
}

} // namespace kernel::rescue
