// What the backup and the restore share: the places on the medium and on this machine, this machine's own key, the
// history of its backups and the reading of a backup's list. Nothing here asks a person anything.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/buffer.h"
#include "fs/error.h"
#include "kernel/rescue/manifest.h"
#include "kernel/rescue/seal.h"
#include "kernel/rescue/tree.h"

namespace kernel::rescue {

inline constexpr std::string_view HOMES = "/home";
inline constexpr std::string_view SETTINGS = "/etc";
inline constexpr std::string_view BACKED_UP[] = {HOMES, SETTINGS};

inline constexpr uint16_t PRIVATE_FILE = 0600;
inline constexpr uint16_t PRIVATE_FOLDER = 0700;

// Inside a backup's folder.
inline constexpr std::string_view MANIFEST_FILE = "manifest";
inline constexpr std::string_view KEYS_FILE = "keys";

// On this machine, where only root reads.
inline constexpr std::string_view MACHINE_KEY_FILE = "/var/kovra/backup-key";
// Stands while a restore is under way, and names the backup.
inline constexpr std::string_view RESTORE_UNDER_WAY = "/var/kovra/restore-under-way";

// Where a backup of the older kinds keeps its copy of an absolute path.
std::string inside(std::string_view backup, std::string_view path);

fs::Result<> tolerating(fs::FsError harmless, fs::Result<> result);

// Makes the folder of this machine's private state, closed, unless it is there.
fs::Result<> provide_private_folder();

// This machine's key; with `make` the first backup that needs one makes it. One that cannot be read is never replaced,
// since the backups sealed under it would be lost.
fs::Result<SealKey> machine_key(bool make);

// Prints "  ! PATH WHY" and counts it.
void count_failure(std::string_view path, std::string_view why, CopyCounters& counters);

// At most `limit` bytes of a file; a file that holds more is never read, and says so in `too_large`.
fs::Result<base::Buffer<>> read_at_most(std::string_view path, uint64_t limit, bool& too_large);

// Why a list is not believed.
enum class ListError { Missing, TooLarge, Unsound };

// The list as the restore believes it: no larger than a backup writes, sealed under `key` for the kind it says.
std::expected<BackupManifest, ListError> verified_manifest(std::string_view backup, const SealKey& key,
                                                           std::span<const ListKind> kinds);

// After /etc/users has changed under the running system.
void reload_accounts();

BackupHistory read_history();
void keep_history(const BackupHistory& history);

} // namespace kernel::rescue
