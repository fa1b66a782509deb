// The one way from a path to what it names. A path is walked from the root a name at a time, against the entries
// that the volumes really hold: "." stays where it is, ".." goes to the folder above the one that was found, a name
// that is not there ends the walk, and a mount point leads into the root of its volume. Nothing reduces a path as text.
//
// A `Walker` holds the lock of the volume it is on, and keeps it when the walk ends: whatever then judges the walk
// and acts on its entry sees the entries that the walk found, and no rename can come between.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fs/cache_shares.h"
#include "fs/metadata.h"
#include "fs/stamps.h"
#include "fs/volume.h"

namespace fs {

// A folder or an entry that a walk reached.
struct Step {
    // Absolute, each name as its volume spells it. Empty, as are `inner` and `volume`, in the last step of a walk that
    // went on from a kept folder, where they are the folder's with the entry's name and nothing needs them yet:
    // `Walk::path`, `Walk::inner` and `Walk::volume` give them.
    std::string path;
    Metadata entry;
    std::optional<Volume> volume; // nothing for /dev, its nodes, and folders that only mount points make
    std::string inner;            // the path inside `volume`
    Place place;                  // where the next step on `volume` starts
    // The path with each name as the caller wrote it, where that differs: a mount point is found by the text that
    // mounted it, also below a folder whose volume spells it in other letters.
    std::string written;
    // The stamps that say whether the step is still true: read under the volume's lock as it was found.
    Seal seal;

    const std::string& as_written() const { return written.empty() ? path : written; }

    bool is_volume_root() const { return volume && inner == "/"; }
};

struct Remembered;
struct Names;

// Where a walk ended.
class Walk {
public:
    // The last name when no entry bears it, as it was written.
    std::optional<std::string> missing;
    // The path ended in "/", "." or "..", so that only a folder answers it.
    bool wants_directory = false;
    // The last name was "." or "..".
    bool ends_in_dots = false;
    // Which hold of its walker's lock the walk ended in.
    uint64_t hold = 0;

    // The steps, the root first. The last is the entry when it was found, else the folder that does not hold its
    // name.
    size_t depth() const { return kept_count_ + near_count_ + far_.size(); }
    const Step& step(size_t at) const;
    const Step& last() const { return step(depth() - 1); }

    bool found() const { return !missing; }
    // The entry; only when `found`.
    const Step& entry() const { return last(); }
    // The entry's description, taken out of the walk.
    Metadata take_entry();
    // The folder that holds the entry or would hold the missing name; nothing for the root.
    const Step* folder() const;

    // Absolute, without "." or "..": the entry's path, or where the missing name would be.
    std::string path() const;
    // The last name; "/" for the root.
    std::string_view name() const;
    // The volume that holds the entry or would hold the missing name, and the path there.
    const std::optional<Volume>& volume() const;
    std::string inner() const;

private:
    friend class Walker;
    static constexpr size_t NEAR = 1;

    void push(Step step);
    void pop();
    // The steps from `at` on, to be changed: the walk takes its own copy of those it shares first.
    Step& changeable(size_t at);
    // Gives the last step its texts, where it was made without them.
    void spell_last();

    // The folders that an earlier walk passed, shared with every walk that went on from there: the first
    // `kept_count_` of them are this walk's first steps. A walk that goes on from a kept folder copies nothing.
    std::shared_ptr<const Remembered> kept_;
    size_t kept_count_ = 0;
    // The walk's own steps after those: the first few here, so that the usual walk allocates no room for them.
    std::array<Step, NEAR> near_{};
    size_t near_count_ = 0;
    std::vector<Step> far_;
};

// Whom a walk is for, and what that one may do with what it found: the permission rules of fs/permissions.h, or
// `FULL_RIGHTS` for the kernel's own work. Each answer is given under the lock that the walker holds, and looks at
// nothing but the walk, so that it judges exactly what the operation then acts on.
class Rights {
public:
    // Asked of each folder before a name is looked up in it; a refusal ends the walk with `PermissionDenied`.
    virtual bool may_search(const Step& folder) const = 0;
    // May the entry, or that its name is missing, be known?
    virtual bool may_see(const Walk& walk) const = 0;
    // For an entry that was found.
    virtual bool may_open(const Walk& walk, uint32_t flags) const = 0;
    // Make the missing entry, or with `removing` take the entry away.
    virtual bool may_change_entry(const Walk& walk, bool removing) const = 0;
    // Change the mode bits of the entry that was found.
    virtual bool may_change_mode(const Walk& walk) const = 0;
    // Whose share of the lookup caches the walk's entries are charged to: the uid, and 0 for the system's.
    virtual uint32_t owner() const = 0;

protected:
    ~Rights() = default;
};

extern const Rights& FULL_RIGHTS;

class Walker {
public:
    explicit Walker(const Rights& rights = FULL_RIGHTS) : rights_(&rights) {}
    const Rights& rights() const { return *rights_; }

    // From `base`, an absolute path, when `path` is relative. A missing last name is no error: `Walk::missing`
    // names it. A missing folder on the way is `NotFound`, a file on the way or before a final "/" `NotDirectory`,
    // and a name longer than the volume can store `NameTooLong`.
    Result<Walk> walk(std::string_view path, std::string_view base = "/");

    // The walk of `path` to a name in a folder that an earlier walk kept, from what walks remember alone and without
    // any volume's lock: for an answer that nothing acts on. Nothing where anything on the way is not remembered or
    // no longer true, and `walk` then gives the answer.
    Result<std::optional<Walk>> known_walk(std::string_view path, std::string_view base = "/");

    // After the name that `walk` missed was made, under the lock that this walker still holds: the entry cache learns
    // the new entry, as a walk that asks for it next would.
    void learn(const Walk& walk);

    // The volume of `walk` under the lock that this walker holds. Where the walker went on to another volume since,
    // it locks this one again and walks the entry's path on it anew, so that what `walk` says is true again.
    Result<FileSystem*> files(Walk& walk);

private:
    // A volume that the walk locked, and its count of changes then.
    struct Seen {
        uint64_t volume; // its serial
        uint64_t changes;
    };
    static constexpr size_t MOST_SEEN = 4;

    Result<std::optional<Step>> child(const Step& folder, std::string_view name, bool no_mounts_below);
    FileSystem& lock(const Volume& volume);
    void see(const Volume& volume);
    Result<bool> resume(Walk& walk, const Names& names);
    void remember(const Walk& walk, const Names& names, uint64_t mounts_then);
    Result<Found> look_up(FileSystem& files, const Step& folder, std::string_view name, Seal& seal);
    Result<void> refresh_last(Walk& walk);
    CacheShares::Account account(CacheShares& shares);

    const Rights* rights_;
    CacheShares::Account account_ = CacheShares::SYSTEM_ACCOUNT; // where the caches last found the owner's account
    std::optional<Volume> held_volume_;
    std::optional<Volume::Guard> held_;
    uint64_t holds_ = 0; // how often the lock was taken
    std::array<Seen, MOST_SEEN> seen_;
    size_t seen_count_ = 0;        // in this walk; more than `MOST_SEEN` are not remembered
    bool no_mounts_below_ = false; // of the folder that the walk went on from
};

// Lets go of the folders and entries that walks remember on the volume of this serial, once it is unmounted.
void forget_walks(uint64_t volume);

// What the walks remember, for a look at how much memory it holds.
struct WalkMemory {
    size_t folders = 0;
    size_t folder_bytes = 0;
    size_t folder_budget = 0;
    size_t entries = 0;
    size_t folder_bytes_of_owner = 0; // of the owner asked about
    size_t entries_of_owner = 0;
};
WalkMemory walk_memory(uint32_t owner = 0);

// A walk with full rights that must find its entry.
Result<Walk> walk_existing(std::string_view path);

// Where `path` leads, absolute and spelled as the volumes spell it; the last name need not exist. For a path that is
// kept to be used again, or compared with others: a text such as "/tmp/../home" is "/home" only once it is walked.
Result<std::string> walked_path(std::string_view path, std::string_view base = "/");

} // namespace fs
