// The list of what a backup holds, sealed beside it: its mark (random id, this machine's number for it and the time it
// was made) and every folder and file with its mode, owners, size and the tag of its sealed copy. A restore believes
// this list, never the medium: only the folders it names are made, owners and modes come from it, and a copy that it
// does not name, or names differently, is not taken back. The same mark is what this machine remembers of the last
// backup it made and restored, so that an older backup put in a newer one's place is told apart. This also runs on
// the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::rescue {

using BackupId = std::array<uint8_t, 16>;

// The label of the list's own seal. Those of the files begin with the id's digits, those of older backups with
// "kovra-backup-", so that no sealed file can pass for another kind. Lists of the first kind, which carry no number
// and no time, were sealed under the shorter label.
constexpr std::string_view MANIFEST_LABEL = "manifest 3";
constexpr std::string_view UNNUMBERED_MANIFEST_LABEL = "manifest";

// The largest list that a backup writes and a restore reads; the reader looks at the size before it reads.
constexpr uint64_t MAX_MANIFEST_BYTES = 16 << 20;

// Which backup a list belongs to. Numbers count the backups that one machine has made, from 1; a list of the first
// kind has number 0 and no time.
struct BackupMark {
    BackupId id{};
    uint64_t number = 0;
    std::string made = {}; // "YYYY-MM-DD HH:MM:SS" in UTC, or empty without a clock

    bool operator==(const BackupMark&) const = default;
};

struct BackupEntry {
    std::string path; // in the system, absolute and normal
    bool directory = false;
    uint16_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint64_t size = 0;    // of the contents, for a file
    std::string tag = {}; // the sealed copy's tag in hex, for a file
};

struct BackupManifest {
    BackupMark mark;
    std::vector<BackupEntry> entries; // every folder before what it holds
};

// What a file of this backup is sealed for: the backup, and the file's place in the system.
std::string file_label(const BackupId& id, std::string_view path);

std::string format_manifest(const BackupManifest& manifest);

// Nothing unless every line is sound: each path lies in one of `roots` (which are folders) or below, stands once, is
// written in its normal form, and has its folder named before it. `numbered` says which kind the seal was made for.
std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots,
                                             bool numbered = true);

// A time as a list keeps it, or nothing when the text is not one.
std::optional<std::string> checked_time(std::string_view text);

// What this machine remembers of its backups, in a file only root reads.
struct BackupHistory {
    std::optional<BackupMark> made;
    std::optional<BackupMark> restored;

    bool operator==(const BackupHistory&) const = default;
};

std::string format_history(const BackupHistory& history);

// Lines that are not sound are left out.
BackupHistory parse_history(std::string_view text);

// The number the next backup of this machine gets.
uint64_t next_number(const BackupHistory& history);

// Whether the backup is older than the last one this machine made: then a restore asks first.
bool is_older(const BackupMark& backup, const BackupHistory& history);

} // namespace kernel::rescue
