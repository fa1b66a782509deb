// Restoring a backup as one step that finishes or says so. The list is believed, never the medium: it says which
// folders and files there are, whose they are and where each sealed copy lies, and each copy opens only as the one
// it names in that backup. Before the first change the restore checks that the volumes have room for everything,
// and leaves a mark on this machine that it is under way; each file is written beside its place and renamed over it,
// so that a cut leaves every file either as it was or as in the backup; the accounts come last; and the mark goes
// only when everything has been tried. A boot that finds the mark says so, and running the same restore again
// finishes it.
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

// Written beside its place and renamed over it: the place holds the old file or the whole new one, never a part.
fs::Result<> replace_file(std::string_view path, base::Bytes contents, const Rights& rights) {
    const std::string beside = fs::join(fs::split(path)->parent, BESIDE);
    const auto replaced = [&]() -> fs::Result<> {
        TRY(put_file(beside, contents, rights));
        return fs::rename(beside, path);
    }();
    if (!replaced)
        (void)fs::remove(beside);
    return replaced;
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

    // Nothing when the volumes have room for all of it, else what is needed and what is free on the first that has
    // too little. Each file's new copy is counted in full besides the old one until the old one goes.
    std::optional<std::pair<uint64_t, uint64_t>> short_of_room() const {
        struct Need {
            fs::Volume volume;
            uint64_t growth = 0, largest = 0;
            std::string root;
        };
        std::vector<Need> needs;
        for (const BackupEntry& entry : manifest_.entries) {
            const auto resolved = fs::resolve(entry.path);
            if (!resolved)
                continue;
            auto need = std::ranges::find(needs, resolved->volume, &Need::volume);
            if (need == needs.end())
                need = needs.insert(needs.end(), {.volume = resolved->volume, .root{entry.path}});
            const auto existing = fs::stat(entry.path);
            const uint64_t before = existing ? footprint(existing->size) : 0;
            const uint64_t after = entry.directory ? (existing ? 0 : footprint(0)) : footprint(entry.size);
            need->growth += after - std::min(after, entry.directory ? 0 : before);
            need->largest = std::max(need->largest, after);
        }
        for (const Need& need : needs) {
            const auto capacity = fs::capacity_of(need.root);
            const uint64_t wanted = need.growth + need.largest;
            if (capacity && capacity->free_bytes < wanted)
                return std::pair{wanted, capacity->free_bytes};
        }
        return std::nullopt;
    }

    CopyCounters run() {
        if (kind_ != ListKind::Stored) {
            for (const std::string_view folder : BACKED_UP)
                walk_tree(inside(backup_, folder), *this);
        }
        std::string_view part;
        for (const BackupEntry& entry : manifest_.entries) {
            const std::string_view owner = ListBudget::owner_of(entry.path);
            const std::string_view now = owner.empty() ? SETTINGS : owner;
            if (now != part && entry.path != HOMES) {
                log::print("restore: {} geri yükleniyor\n", base::printable(now));
                part = now;
            }
            restore(entry);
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

    void restore(const BackupEntry& entry) {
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
        if (!replace_file(entry.path, *contents, rights))
            return count_failure(entry.path, "", counters_);
        ++counters_.files;
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    ListKind kind_;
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

std::optional<std::string> unfinished_restore() {
    const auto text = fs::read_all(RESTORE_UNDER_WAY);
    if (!text)
        return std::nullopt;
    return std::string{base::trim(base::as_text(text->span()))};
}

// The mark that a restore is under way, before its first change.
fs::Result<> mark_under_way(std::string_view backup) {
    TRY(provide_private_folder());
    TRY(fs::write_all(RESTORE_UNDER_WAY, base::as_bytes(base::format("{}\n", backup))));
    return tolerating(fs::FsError::NotSupported, fs::chmod(RESTORE_UNDER_WAY, PRIVATE_FILE));
}

} // namespace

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
    if (const auto short_of = restorer.short_of_room())
        return log::print("restore: yer yetmiyor: {} gerekiyor, {} boş; hiçbir şey değiştirilmedi\n",
                          mebibytes(short_of->first), mebibytes(short_of->second));
    if (const auto marked = mark_under_way(backup); !marked)
        return log::print("restore: {} yazılamadı ({}); hiçbir şey değiştirilmedi\n", RESTORE_UNDER_WAY,
                          marked.error());

    const CopyCounters counters = restorer.run();
    reload_accounts();
    history.restored = mark;
    keep_history(history);
    if (const auto removed = fs::remove(RESTORE_UNDER_WAY); !removed)
        log::print("uyarı: {} silinemedi: {}\n", RESTORE_UNDER_WAY, removed.error());
    log::print("restore: {} dosya ({} hata)\n", counters.files, counters.errors);
}

void report_unfinished_restore() {
    if (const auto backup = unfinished_restore())
        log::serial("recovery: the restore of {} did not finish\n", base::printable(*backup));
}

void remind_unfinished_restore() {
    const auto backup = unfinished_restore();
    if (!backup)
        return;
    const std::string shown = base::printable(*backup);
    log::print("Yarım kalmış bir geri yükleme var: {}. Tamamlamak için kurtarma kipinde (açılışta B tuşu) "
               "'restore {}' komutunu yeniden çalıştırın.\n",
               shown, shown);
}

} // namespace kernel::rescue
