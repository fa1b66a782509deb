// Backing up and deleting the users' data. A backup is a folder with a key of its own, kept sealed beside it
// (backup_keys.h), sealed copies of the files of /home and /etc stored under numbers, and a sealed list that says
// which real name, owners and mode each number stands for. Whoever holds the medium can read and change every byte
// of it, whatever owners and modes it shows, and can bring it to another machine and back; so he sees neither
// contents nor names, and a restore believes only what opens.
#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "crypto/hex.h"
#include "drivers/rtc.h"
#include "fs/vfs.h"
#include "gfx/parallel.h"
#include "gui/compositor.h"
#include "gui/theme.h"
#include "kernel/random.h"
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

constexpr std::string_view DESKTOP_SETTINGS = "/etc/kovra/desktop.conf";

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

// Copies /home and /etc into a new backup, sealing each file under the next number, and then seals the list of what
// it copied. Each entry is charged to its owner's allowance of the list before it is copied; a home that the list
// cannot hold is named and left out whole, and the rest is backed up.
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
        if (!original->is_directory()) {
            copy_file(path, *original);
            return false;
        }
        manifest_.entries.push_back(
            {.path{path}, .directory = true, .mode = original->mode, .uid = original->uid, .gid = original->gid});
        return true;
    }

    void unlisted(std::string_view path) override { count_failure(path, "", counters_); }

    const CopyCounters& counters() const { return counters_; }
    const BackupManifest& manifest() const { return manifest_; }

    // Last, so that a backup cut short has no list and restores nothing. False when the list could not be written.
    bool finish() {
        const std::string text = format_manifest(manifest_);
        if (text.size() > MAX_MANIFEST_BYTES)
            return false;
        const auto sealed = seal(key_, manifest_label(ListKind::Stored), random::next<Nonce>(), base::as_bytes(text));
        return sealed && fs::write_all(fs::join(backup_, MANIFEST_FILE), sealed->span());
    }

private:
    void copy_file(std::string_view path, const fs::Metadata& original) {
        auto sealed = read_with_room(path);
        if (!sealed)
            return count_failure(path, "", counters_);
        seal_in_place(key_, file_label(manifest_.mark.id, path), random::next<Nonce>(), sealed->span(),
                      gfx::parallel::for_each);
        const uint64_t copy = next_copy_++;
        const std::string place = fs::join(backup_, copy_place(copy));
        if (!provide_folder(fs::split(place)->parent) || !fs::write_all(place, sealed->span()))
            return count_failure(path, "", counters_);
        manifest_.entries.push_back({.path{path},
                                     .mode = original.mode,
                                     .uid = original.uid,
                                     .gid = original.gid,
                                     .size = sealed->size() - SEAL_HEAD_BYTES - SEAL_TAG_BYTES,
                                     .tag = crypto::to_hex(tag_of(sealed->span())),
                                     .copy = copy});
        ++counters_.files;
    }

    // The folders of the copies, each made once.
    bool provide_folder(std::string_view folder) {
        if (folder == last_folder_)
            return true;
        for (const std::string_view each : {fs::split(folder)->parent, folder}) {
            if (!tolerating(fs::FsError::Exists, fs::mkdir_as(each, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER)))
                return false;
        }
        last_folder_ = folder;
        return true;
    }

    const SealKey& key_;
    std::string backup_;
    BackupManifest manifest_;
    ListBudget& budget_;
    std::vector<std::string> left_out_;
    CopyCounters counters_;
    uint64_t next_copy_ = 0;
    std::string last_folder_;
};

// The passphrase that the backup's key is sealed under, asked twice since nothing else opens the backup elsewhere.
std::optional<std::string> new_passphrase() {
    auto passphrase = shell::ask_twice("yedek parolası: ", "yedek parolası (tekrar): ");
    if (passphrase && base::utf8::count(*passphrase) < MIN_PASSPHRASE_CHARACTERS) {
        log::print("backup: yedek parolası en az {} karakter olmalı\n", MIN_PASSPHRASE_CHARACTERS);
        return std::nullopt;
    }
    return passphrase;
}

// The keys file, written and read back as a restore will read it.
bool keep_keys(std::string_view backup, const BackupKeys& keys) {
    const std::string path = fs::join(backup, KEYS_FILE);
    const std::string text = format_keys(keys);
    if (!fs::write_all(path, base::as_bytes(text)))
        return false;
    bool too_large = false;
    const auto back = read_at_most(path, MAX_KEYS_BYTES, too_large);
    return back && base::as_text(back->span()) == text;
}

} // namespace

void cmd_backup(std::string_view directory) {
    if (directory.empty())
        return shell::print_usage("backup");
    if (!require_root("backup"))
        return;
    // The passphrase is typed at the console, never handed over by a program.
    if (sched::current_process())
        return log::print("backup: yedek parolası yalnızca konsolda sorulur; konsolda çalıştırın\n");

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
    const auto passphrase = new_passphrase();
    if (!passphrase)
        return log::print("backup: yedek alınmadı\n");

    // This machine's key is a convenience: without it the backup opens with the passphrase alone.
    const auto machine = machine_key(true);
    if (!machine)
        log::print("uyarı: {} okunamadı ({}); bu yedek yalnızca parolayla açılır\n", MACHINE_KEY_FILE, machine.error());
    const SealKey key = random::next<SealKey>();
    const auto keys = lock_backup_key(key, *passphrase, users::new_salt(), machine ? &*machine : nullptr,
                                      random::next<Nonce>(), random::next<Nonce>());
    if (!keys)
        return log::print("backup: {} oluşturulamadı: {}\n", backup, fs::FsError::NoSpace);
    if (!fs::mkdir_as(backup, users::ROOT_UID, users::ROOT_UID, PRIVATE_FOLDER))
        return log::print("backup: {} oluşturulamadı\n", backup);
    if (!keep_keys(backup, *keys))
        return log::print("backup: {} yapılamadı: anahtar dosyası yazılamadı\n", backup);

    BackupHistory history = read_history();
    const BackupMark mark{.id = id, .number = next_number(history), .made = list_time(now)};
    ListBudget budget{mark};
    Measurer measurer{budget};
    for (const std::string_view folder : BACKED_UP)
        walk_tree(folder, measurer);
    Writer writer{key, backup, mark, budget, budget.plan()};
    for (const std::string_view folder : BACKED_UP)
        walk_tree(folder, writer);
    const CopyCounters& counters = writer.counters();

    // A backup counts as made only when the restore's own reading of its list, as it lies on the medium, accepts it.
    constexpr ListKind NEWEST[] = {ListKind::Stored};
    const auto written = writer.finish() ? verified_manifest(backup, key, NEWEST) : std::unexpected(ListError::Missing);
    if (!written || written->mark != writer.manifest().mark ||
        written->entries.size() != writer.manifest().entries.size())
        return log::print("backup: {} yapılamadı: içerik listesi yazılamadı ya da geri okunamadı; bu yedek geri "
                          "yüklenemez ({} dosya, {} hata)\n",
                          backup, counters.files, counters.errors);
    history.made = written->mark;
    keep_history(history);
    log::print("backup: {} dosya → {} ({} hata)\n", counters.files, backup, counters.errors);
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
