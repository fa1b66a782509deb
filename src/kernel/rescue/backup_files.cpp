// The files that a backup and a restore share, and this machine's records of them.
#include "kernel/rescue/backup_files.h"

#include <algorithm>

#include "abi/machine.h"
#include "base/text.h"
#include "fs/vfs.h"
#include "kernel/random.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view KEY_FOLDER = abi::MACHINE_STATE;
constexpr std::string_view HISTORY_FILE = "/var/kovra/backups";
constexpr std::string_view HISTORY_DRAFT = "/var/kovra/backups.new";
static_assert(MACHINE_KEY_FILE.starts_with(KEY_FOLDER) && HISTORY_FILE.starts_with(KEY_FOLDER) &&
              RESTORE_UNDER_WAY.starts_with(KEY_FOLDER));

// The folder is closed before the key is written into it, so that nobody can open the key in between.
fs::Result<SealKey> make_key() {
    const SealKey key = random::next<SealKey>();
    TRY(provide_private_folder());
    auto file = TRY(fs::vfs::File::open(MACHINE_KEY_FILE, fs::vfs::REPLACE | fs::vfs::CREATE_ONLY));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(MACHINE_KEY_FILE, PRIVATE_FILE)));
    TRY(file.write_all(key));
    return key;
}

} // namespace

std::string inside(std::string_view backup, std::string_view path) {
    return fs::join(backup, path.substr(1));
}

fs::Result<> tolerating(fs::FsError harmless, fs::Result<> result) {
    return !result && result.error() == harmless ? fs::Result<>{} : result;
}

fs::Result<> provide_private_folder() {
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(fs::split(KEY_FOLDER)->parent, 0, 0, 0755)));
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(KEY_FOLDER, 0, 0, PRIVATE_FOLDER)));
    return tolerating(fs::FsError::NotSupported, fs::chmod(KEY_FOLDER, PRIVATE_FOLDER));
}

fs::Result<SealKey> machine_key(bool make) {
    const auto stored = fs::read_all(MACHINE_KEY_FILE);
    if (!stored && make && stored.error() == fs::FsError::NotFound) {
        // Another backup may have made one in the meantime: then that is the key.
        const auto made = make_key();
        return !made && made.error() == fs::FsError::Exists ? machine_key(false) : made;
    }
    if (!stored)
        return std::unexpected(stored.error());

    SealKey key;
    if (stored->size() != key.size())
        return std::unexpected(fs::FsError::Corrupt);
    std::ranges::copy(stored->span(), key.begin());
    return key;
}

void count_failure(std::string_view path, std::string_view why, CopyCounters& counters) {
    log::print("  ! {}{}\n", base::printable(path), why);
    ++counters.errors;
}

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

std::expected<BackupManifest, ListError> verified_manifest(std::string_view backup, const SealKey& key,
                                                           std::span<const ListKind> kinds) {
    bool too_large = false;
    const auto sealed =
        read_at_most(fs::join(backup, MANIFEST_FILE), SEAL_HEAD_BYTES + MAX_MANIFEST_BYTES + SEAL_TAG_BYTES, too_large);
    if (!sealed)
        return std::unexpected(too_large ? ListError::TooLarge : ListError::Missing);
    for (const ListKind kind : kinds) {
        const auto text = unseal(key, manifest_label(kind), sealed->span());
        auto manifest = text ? parse_manifest(base::as_text(text->span()), BACKED_UP, kind) : std::nullopt;
        if (manifest)
            return *std::move(manifest);
    }
    return std::unexpected(ListError::Unsound);
}

void reload_accounts() {
    if (const auto reloaded = users::reload(); !reloaded)
        log::serial("recovery: cannot read {}: {}\n", users::USERS_FILE, reloaded.error());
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

} // namespace kernel::rescue
