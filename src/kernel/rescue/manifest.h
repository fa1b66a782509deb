// The list of what a backup holds, sealed beside it: its mark (random id, this machine's number for it and the time it
// was made) and every folder and file with its real name, mode, owners, size, the tag of its sealed copy and the
// number that the copy is stored under. The medium holds only those numbers, so that no file system's rules for names
// (case folded, characters refused, lengths cut) can merge, lose or show a file. A restore believes this list, never
// the medium: only the folders it names are made, owners and modes come from it, and a copy that it does not name, or
// names differently, is not taken back. The same mark is what this machine remembers of the last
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

// The kinds of list, oldest first: without number and time; with them, the copies under their real names; with the
// copies under numbers, sealed under a key of the backup's own.
enum class ListKind : uint8_t { Unnumbered, Numbered, Stored };

// The label of the list's own seal, by kind. Those of the files begin with the id's digits, those of the oldest
// backups with "kovra-backup-", so that no sealed file can pass for another kind.
std::string_view manifest_label(ListKind kind);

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
    uint64_t copy = 0;    // the number its sealed copy is stored under, for a file of a list of the newest kind
};

struct BackupManifest {
    BackupMark mark;
    std::vector<BackupEntry> entries; // every folder before what it holds
};

// What a file of this backup is sealed for: the backup, and the file's place in the system.
std::string file_label(const BackupId& id, std::string_view path);

// Where, inside the backup's folder, the copy of that number lies: digits alone, in folders of 1024, which every
// file system stores as they are.
std::string copy_place(uint64_t copy);

// Always of the newest kind.
std::string format_manifest(const BackupManifest& manifest);

// The hex digits of a sealed copy's tag in the list.
constexpr size_t TAG_DIGITS = 32;

// The list's share of each owner. Every user chooses the names in his home, and so how much of the list they take; a
// bound on the whole list alone would let one user's names make every backup fail. So each entry is charged to the
// home it lies in. The system's entries (`/etc`) are planned first; the rest of the bound is the homes', a home whose
// entries fit beside the others' is kept, and when they do not all fit the largest go, each named, until the rest do:
// so no home is left out while it takes no more than an equal share, whatever another home holds. What is left over
// is shared out equally, and each home may then take only its own allowance: a home that grows between the two walks
// loses its own entries and never another's, nor the system's.
class ListBudget {
public:
    explicit ListBudget(const BackupMark& mark, uint64_t bound = MAX_MANIFEST_BYTES);

    // The home (`/home/NAME`) that the entry at `path` is charged to; empty for the system's (`/etc`, `/home`).
    static std::string_view owner_of(std::string_view path);

    // The most that the line of an entry at `path` can take, whatever its mode, owners, size and tag.
    static uint64_t most_bytes(std::string_view path, bool directory);

    // The first walk: what every entry would take.
    void measure(std::string_view path, bool directory);

    // After the first walk: the homes that the list leaves out, as few as it must and the largest first, so that
    // the rest fits; and each owner's allowance.
    std::vector<std::string> plan();

    // The second walk: whether the entry still fits its owner's allowance (what was measured may have grown since),
    // charging it if so. A home that the first walk did not meet has none.
    bool take(std::string_view path, bool directory);

private:
    struct Owner {
        std::string home; // empty for the system
        uint64_t measured = 0;
        uint64_t allowed = 0;
        uint64_t taken = 0;
    };
    Owner& owner(std::string_view path);

    uint64_t bound_;
    uint64_t head_;
    std::vector<Owner> owners_; // the system first, then the homes in the order the first walk met them
};

// Nothing unless every line is sound: each path lies in one of `roots` (which are folders) or below, stands once, is
// written in its normal form, and has its folder named before it; in a list of the newest kind each file has a copy
// of its own, the numbers rising. `kind` is the one the seal was made for.
std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots,
                                             ListKind kind = ListKind::Stored);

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
