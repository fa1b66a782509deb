#include "fs/walk.h"

#include "base/try.h"
#include "fs/cache_shares.h"
#include "fs/devices.h"
#include "fs/mount.h"
#include "fs/name_index.h"
#include "fs/path.h"
#include "memory/pmm.h"
#include "sync/spin_lock.h"

namespace fs {
namespace {

bool is_dots(std::string_view name) {
    return name == "." || name == "..";
}

} // namespace

// The names of a walk's path, the caller's folder first when the path is relative. Read off the texts as the walk
// goes, so that nothing is copied.
struct Names {
    Names(std::string_view path, std::string_view base)
        : base_(path.starts_with('/') ? std::string_view{} : base), path_(path) {
        for (const std::string_view name : components(base_)) {
            folder_hash_ = hash_;
            hash_ = mix(hash_, name);
            last_ = name;
            ++of_base_;
        }
        for (const std::string_view name : components(path_)) {
            folder_hash_ = hash_;
            hash_ = mix(hash_, name);
            last_ = name;
            ++count_;
        }
        count_ += of_base_;
    }

    size_t size() const { return count_; }
    size_t of_base() const { return of_base_; }
    // The names of the folder that holds the last one.
    size_t of_folder() const { return count_ == 0 ? 0 : count_ - 1; }
    uint32_t folder_hash() const { return folder_hash_; }
    std::string_view last() const { return last_; }

    // Each name in turn.
    class Cursor {
    public:
        explicit Cursor(const Names& names) : in_base_(names.base_), in_path_(names.path_) {}
        std::string_view next() {
            if (in_base_ != std::default_sentinel)
                return *in_base_++;
            return *in_path_++;
        }

    private:
        Components::Iterator in_base_;
        Components::Iterator in_path_;
    };
    Cursor cursor() const { return Cursor{*this}; }

    // Whether the names of the folder are those kept in `text`, each followed by "/".
    bool folder_is(std::string_view text) const {
        Cursor names = cursor();
        for (size_t i = 0; i < of_folder(); ++i) {
            const std::string_view name = names.next();
            if (!text.starts_with(name) || text.size() == name.size() || text[name.size()] != '/')
                return false;
            text.remove_prefix(name.size() + 1);
        }
        return text.empty();
    }

private:
    static uint32_t mix(uint32_t hash, std::string_view name) {
        for (const char byte : name)
            hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
        return (hash ^ '/') * 16777619u;
    }

    std::string_view base_;
    std::string_view path_;
    size_t count_ = 0;
    size_t of_base_ = 0;
    uint32_t hash_ = 2166136261u;
    uint32_t folder_hash_ = 2166136261u;
    std::string_view last_;
};

// The folders that a walk passed, from which a later walk to a name in the same folder starts: true for as long as the
// mount table counts no change, each volume on the way counts none, and the seal of each step holds. Never changed
// once it is made, so that walks share it without a lock.
struct Remembered {
    std::string names;       // of the folders, as written, each followed by "/"
    uint32_t hash;           // of the names
    std::vector<Step> steps; // the root first, then one for each name
    uint64_t mount_changes;
    std::vector<std::pair<Volume, uint64_t>> volumes; // on the way, each with its count of changes
    bool no_mounts_below = false; // no mount point lies right below the last folder, by either spelling
    size_t bytes = 0;
};

namespace {

size_t bytes_of(const Step& step) {
    const auto text = [](const std::string& text) { return text.capacity() > 22 ? text.capacity() + 1 : 0; };
    return sizeof(Step) + text(step.path) + text(step.inner) + text(step.written) + text(step.entry.name);
}

// The share of the machine's memory that each of the two caches below may hold: a walk to any of 6,000 folders, and
// the entries on the way, stay remembered on a machine of 512 MiB.
constexpr uint64_t SHARE_OF_MEMORY = 24;
constexpr size_t SMALLEST_BUDGET = size_t{1} << 20;

size_t memory_budget() {
    const uint64_t bytes = memory::pmm::usage().total_frames * ((uint64_t{1} << 20) / memory::pmm::FRAMES_PER_MIB);
    return std::max<size_t>(SMALLEST_BUDGET, static_cast<size_t>(bytes / SHARE_OF_MEMORY));
}

// Slots for about as many things of `bytes` as the budget holds, in sets of `ways`.
size_t sets_for(size_t budget, size_t bytes, size_t ways) {
    return std::max<size_t>(1, budget / bytes / ways);
}

// Remembered folders, found by the hash of their names in a set of a few slots, as many as fit into the budget. What
// goes to make room is what no walk went on from since the hand last passed it, so that the folders which walks keep
// coming back to stay, however many others one program walks through; and only what the owner who asks may take
// (fs/cache_shares.h), each folder charged by its bytes to the owner whose walk went on from it last.
struct RememberedFolders {
    static constexpr size_t WAYS = 4;
    static constexpr size_t TYPICAL_BYTES = 1024; // a walk a few folders deep
    // What each user's remembered folders keep from another's walks: a thousand walks a few folders deep.
    static constexpr size_t OWNER_FLOOR = 1024 * TYPICAL_BYTES;
    static constexpr size_t NONE = SIZE_MAX;

    std::vector<std::shared_ptr<const Remembered>> slots;
    std::vector<uint32_t> hashes; // of the slots' names, beside them so that a search reads none it passes
    std::vector<uint8_t> used;    // by a walk since the hand passed
    std::vector<CacheShares::Account> accounts; // that each slot is charged to
    std::vector<uint8_t> next_way;              // per set: which slot a new folder takes when all are in use
    size_t budget = 0;
    size_t bytes = 0;
    size_t count = 0;
    size_t hand = 0; // the next slot to look at when the budget is spent
    CacheShares shares{0, OWNER_FLOOR};

    size_t sets() const { return next_way.size(); }
    size_t set_of(uint32_t hash) const { return (hash * 2654435761u >> 8) % sets() * WAYS; }

    const std::shared_ptr<const Remembered>* find(uint32_t hash, CacheShares::Account asker) {
        if (slots.empty())
            return nullptr;
        for (size_t at = set_of(hash); at < set_of(hash) + WAYS; ++at) {
            if (hashes[at] == hash && slots[at]) {
                used[at] = true;
                shares.move(accounts[at], asker, slots[at]->bytes);
                return &slots[at];
            }
        }
        return nullptr;
    }

    bool may_take(size_t at, CacheShares::Account asker) const {
        return !slots[at] || shares.may_take(accounts[at], asker, slots[at]->bytes);
    }

    // The slot for a folder of this hash: its own, an empty one, one unused since the hand passed, or the next of its
    // set in turn, of those that `asker` may take; `NONE` where he may take none.
    size_t place_for(const Remembered& folder, CacheShares::Account asker) {
        const size_t first = set_of(folder.hash);
        for (size_t at = first; at < first + WAYS; ++at) {
            if (hashes[at] == folder.hash && slots[at] && slots[at]->names == folder.names)
                return at;
        }
        for (size_t at = first; at < first + WAYS; ++at) {
            if (!slots[at])
                return at;
        }
        uint8_t& way = next_way[first / WAYS];
        size_t takeable = NONE;
        for (size_t tried = 0; tried < WAYS; ++tried) {
            way = (way + 1) % WAYS;
            if (!may_take(first + way, asker))
                continue;
            if (takeable == NONE)
                takeable = first + way;
            if (!std::exchange(used[first + way], false))
                return first + way;
        }
        return takeable;
    }

    // What goes is handed back, to be let go of once the lock is free: it may hold the last handle of a volume.
    std::shared_ptr<const Remembered> take(size_t at) {
        std::shared_ptr<const Remembered> gone = std::move(slots[at]);
        used[at] = false;
        if (gone) {
            bytes -= gone->bytes;
            --count;
            shares.uncharge(accounts[at], gone->bytes);
        }
        return gone;
    }

    // The next slot that the hand empties for `asker`: one that no walk used since it last passed.
    std::shared_ptr<const Remembered> take_unused(CacheShares::Account asker) {
        for (size_t tried = 0; tried < 2 * slots.size(); ++tried) {
            hand = (hand + 1) % slots.size();
            if (slots[hand] && may_take(hand, asker) && !std::exchange(used[hand], false))
                return take(hand);
        }
        return nullptr;
    }

    void put(size_t at, std::shared_ptr<const Remembered> fresh, CacheShares::Account owner) {
        bytes += fresh->bytes;
        ++count;
        hashes[at] = fresh->hash;
        used[at] = true; // as new as any walk's
        accounts[at] = owner;
        shares.charge(owner, fresh->bytes);
        slots[at] = std::move(fresh);
    }
};

constinit sync::SpinLock<RememberedFolders> REMEMBERED;

// Entries that walks found, and names that they did not, by (volume, folder, name): each true while its seal holds
// and its volume counts no change. In sets of a few slots, as many as fit into the budget; what goes to make room is
// what no walk used since the hand passed it, of what the owner who asks may take (fs/cache_shares.h). An entry is
// made outside the lock and swapped into its slot, so that nothing is allocated or freed under the lock.
struct KnownEntry {
    uint64_t volume = 0; // its serial; 0 for an empty slot
    uint64_t folder = 0;
    uint64_t changes = 0;
    uint32_t hash = 0;
    bool used = false;
    std::string name;
    std::optional<Found> found; // nothing: no such name
    Seal seal;
    CacheShares::Account account = CacheShares::SYSTEM_ACCOUNT; // of the owner who used it last
};

struct KnownEntries {
    static constexpr size_t WAYS = 8;
    // A name and its entry, a FAT directory entry's copy or a long name beside the slot.
    static constexpr size_t TYPICAL_BYTES = sizeof(KnownEntry) + sizeof(uint32_t) + 96;

    // Sets at first, which grow twofold as they fill, up to the budget: memory goes to entries as walks find them.
    static constexpr size_t FIRST_SETS = 512;
    // The entries of each user that another's walks leave alone: his home, the folders of the programs he runs and
    // the paths he comes back to, many times over.
    static constexpr size_t OWNER_FLOOR = 4096;

    std::vector<KnownEntry> slots;
    std::vector<uint32_t> hashes; // of the slots, beside them so that a search reads none it passes
    std::vector<uint8_t> hands;   // per set
    size_t count = 0;
    size_t most_sets = 0;
    CacheShares shares{0, OWNER_FLOOR};

    bool wants_room() const { return count * 4 > slots.size() * 3 && sets() < most_sets; }

    size_t sets() const { return hands.size(); }
    size_t set_of(uint32_t hash) const { return (hash * 2654435761u >> 8) % sets() * WAYS; }

    KnownEntry* find(uint64_t volume, uint64_t folder, uint32_t hash, std::string_view name) {
        if (slots.empty())
            return nullptr;
        for (size_t at = set_of(hash); at < set_of(hash) + WAYS; ++at) {
            KnownEntry& known = slots[at];
            if (hashes[at] == hash && known.volume == volume && known.folder == folder && known.name == name)
                return &known;
        }
        return nullptr;
    }

    // Puts `fresh` into its own slot, an empty one, or one that no walk used since the hand passed, of those that
    // its owner may take. What the slot held is then in `fresh`, to go once the lock is free. False, and nothing
    // changed, where its set has no slot that the owner may take. An entry that `moving` puts into wider sets is
    // charged already.
    bool keep(KnownEntry& fresh, bool moving = false) {
        const size_t first = set_of(fresh.hash);
        const KnownEntry* own = find(fresh.volume, fresh.folder, fresh.hash, fresh.name);
        size_t at = own ? static_cast<size_t>(own - slots.data()) : first + WAYS;
        for (size_t empty = first; at == first + WAYS && empty < first + WAYS; ++empty)
            at = slots[empty].volume == 0 ? empty : at;
        if (at == first + WAYS) {
            uint8_t& hand = hands[first / WAYS];
            size_t takeable = first + WAYS; // the first that the owner may take, used or not
            for (size_t tried = 0; tried < WAYS; ++tried) {
                hand = (hand + 1) % WAYS;
                KnownEntry& slot = slots[first + hand];
                if (!shares.may_take(slot.account, fresh.account))
                    continue;
                if (takeable == first + WAYS)
                    takeable = first + hand;
                if (!std::exchange(slot.used, false)) {
                    takeable = first + hand;
                    break;
                }
            }
            at = takeable;
        }
        if (at == first + WAYS)
            return false;
        KnownEntry& slot = slots[at];
        if (slot.volume != 0)
            shares.uncharge(slot.account);
        else
            ++count;
        if (!moving)
            shares.charge(fresh.account);
        hashes[at] = fresh.hash;
        std::swap(slot, fresh);
        return true;
    }

    void forget(KnownEntry& slot) {
        shares.uncharge(slot.account);
        slot.volume = 0;
        --count;
    }
};

constinit sync::SpinLock<KnownEntries> KNOWN;

// Both caches get their room at the first walk that keeps something, sized by the memory that the machine has then.
void make_room() {
    static std::atomic<bool> made{false};
    if (made.load(std::memory_order_acquire))
        return;
    const size_t budget = memory_budget();
    const size_t folder_sets = sets_for(budget, RememberedFolders::TYPICAL_BYTES, RememberedFolders::WAYS);
    std::vector<std::shared_ptr<const Remembered>> folder_slots(folder_sets * RememberedFolders::WAYS);
    std::vector<uint32_t> folder_hashes(folder_slots.size());
    std::vector<uint8_t> folder_used(folder_slots.size());
    std::vector<CacheShares::Account> folder_accounts(folder_slots.size());
    std::vector<uint8_t> folder_ways(folder_sets);
    const size_t most_entry_sets = sets_for(budget, KnownEntries::TYPICAL_BYTES, KnownEntries::WAYS);
    const size_t entry_sets = std::min(KnownEntries::FIRST_SETS, most_entry_sets);
    std::vector<KnownEntry> entry_slots(entry_sets * KnownEntries::WAYS);
    std::vector<uint32_t> entry_hashes(entry_slots.size());
    std::vector<uint8_t> entry_hands(entry_sets);
    {
        auto folders = REMEMBERED.lock();
        if (folders->slots.empty()) {
            std::swap(folders->slots, folder_slots);
            std::swap(folders->hashes, folder_hashes);
            std::swap(folders->used, folder_used);
            std::swap(folders->accounts, folder_accounts);
            std::swap(folders->next_way, folder_ways);
            folders->budget = budget;
            folders->shares.set_capacity(budget);
        }
    }
    {
        auto entries = KNOWN.lock();
        if (entries->slots.empty()) {
            std::swap(entries->slots, entry_slots);
            std::swap(entries->hashes, entry_hashes);
            std::swap(entries->hands, entry_hands);
            entries->most_sets = most_entry_sets;
            entries->shares.set_capacity(entries->slots.size());
        }
    }
    made.store(true, std::memory_order_release);
}

// Twice the sets that the entries had, each moved into its place there; the old slots go once the lock is free.
void widen_entries(size_t sets_then, size_t most_sets) {
    const size_t sets = std::min(sets_then * 2, most_sets);
    std::vector<KnownEntry> slots(sets * KnownEntries::WAYS);
    std::vector<uint32_t> hashes(slots.size());
    std::vector<uint8_t> hands(sets);
    auto entries = KNOWN.lock();
    if (entries->sets() != sets_then)
        return; // another walk widened them first
    std::swap(entries->slots, slots);
    std::swap(entries->hashes, hashes);
    std::swap(entries->hands, hands);
    entries->count = 0;
    entries->shares.set_capacity(entries->slots.size());
    for (KnownEntry& old : slots) {
        if (old.volume != 0 && !entries->keep(old, true))
            entries->shares.uncharge(old.account);
    }
    entries.unlock();
}

uint32_t entry_hash(uint64_t volume, uint64_t folder, std::string_view name) {
    uint64_t hash = (volume * 0x9E3779B97F4A7C15u) ^ (folder * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<uint32_t>(hash >> 32) ^ PlaceTable::hash(name);
}

// Where a folder's entries are kept: nothing for a folder that the walk knows by its path alone.
std::optional<uint64_t> folder_key(const Step& folder, const FileSystem& files) {
    if (folder.place.known)
        return folder.place.number;
    if (folder.inner == "/")
        return files.root_number();
    return std::nullopt;
}

// What says whether `name` in `folder` still leads to `node` (or, with none, to nothing).
Seal seal_of(const FileSystem& files, uint64_t folder, std::string_view name, std::optional<uint64_t> node) {
    Seal seal{.name = Stamp::read(Stamp::of_name(files.serial(), folder, files.change_key(name))),
              .sealed = true,
              .contents = files.places_hold_contents()};
    if (node) {
        seal.state = Stamp::read(Stamp::of_state(files.serial(), *node));
        seal.rights = Stamp::read(Stamp::of_rights(files.serial(), *node));
    }
    return seal;
}

// A volume's root, which has no name to change.
Seal seal_of_root(const FileSystem& files) {
    return Seal{.state = Stamp::read(Stamp::of_state(files.serial(), files.root_number())),
                .rights = Stamp::read(Stamp::of_rights(files.serial(), files.root_number())),
                .sealed = true,
                .contents = false}; // a walk from a root goes by its path
}

// Whether nothing changed what the steps of a remembered walk say since they were read. Only in the last folder is a
// name looked up; each folder before it leads to a step that holds on its own.
bool still_true(const Remembered& remembered) {
    if (mount_changes() != remembered.mount_changes)
        return false;
    for (const auto& [volume, changes] : remembered.volumes) {
        if (volume.changes() != changes)
            return false;
    }
    const Step& last = remembered.steps.back();
    return std::ranges::all_of(remembered.steps, [&](const Step& step) {
        return !step.volume || (&step == &last ? step.seal.lets_through() : step.seal.leads_on());
    });
}

bool is_device_step(const Step& step) {
    return step.path == DEVICE_DIRECTORY || is_below(step.path, DEVICE_DIRECTORY);
}

} // namespace

void forget_walks(uint64_t volume) {
    const auto on_volume = [&](const Remembered& folder) {
        return std::ranges::any_of(folder.volumes, [&](const auto& seen) { return seen.first.serial() == volume; });
    };
    // Let go of outside the locks, since one may be the last handle of a volume.
    std::vector<std::shared_ptr<const void>> dropped;
    {
        auto remembered = REMEMBERED.lock();
        dropped.reserve(remembered->count);
        for (size_t at = 0; at < remembered->slots.size(); ++at) {
            if (remembered->slots[at] && on_volume(*remembered->slots[at]))
                dropped.push_back(remembered->take(at));
        }
    }
    // An entry holds no volume, so emptying its slot is enough.
    auto known = KNOWN.lock();
    for (KnownEntry& slot : known->slots) {
        if (slot.volume == volume)
            known->forget(slot);
    }
    known.unlock();
}

WalkMemory walk_memory(uint32_t owner) {
    WalkMemory memory;
    {
        const auto remembered = REMEMBERED.lock();
        memory.folders = remembered->count;
        memory.folder_bytes = remembered->bytes;
        memory.folder_budget = remembered->budget;
        CacheShares shares = remembered->shares;
        memory.folder_bytes_of_owner = shares.held(shares.account_of(owner));
    }
    const auto known = KNOWN.lock();
    memory.entries = known->count;
    CacheShares shares = known->shares;
    memory.entries_of_owner = shares.held(shares.account_of(owner));
    return memory;
}

const Step& Walk::step(size_t at) const {
    if (at < kept_count_)
        return kept_->steps[at];
    at -= kept_count_;
    return at < near_count_ ? near_[at] : far_[at - near_count_];
}

void Walk::push(Step step) {
    if (far_.empty() && near_count_ < NEAR)
        near_[near_count_++] = std::move(step);
    else
        far_.push_back(std::move(step));
}

void Walk::pop() {
    if (!far_.empty())
        far_.pop_back();
    else if (near_count_ > 0)
        near_[--near_count_] = Step{};
    else
        --kept_count_;
}

Step& Walk::changeable(size_t at) {
    if (at < kept_count_) {
        // Rare: the walk's volume was locked again, and what it shares is read anew.
        std::vector<Step> own{kept_->steps.begin(), kept_->steps.begin() + static_cast<ptrdiff_t>(kept_count_)};
        for (size_t i = 0; i < near_count_; ++i)
            own.push_back(std::move(near_[i]));
        std::ranges::move(far_, std::back_inserter(own));
        far_ = std::move(own);
        near_count_ = 0;
        near_ = {};
        kept_count_ = 0;
        kept_.reset();
    }
    at -= kept_count_;
    return at < near_count_ ? near_[at] : far_[at - near_count_];
}

void Walk::spell_last() {
    if (depth() < 2 || !last().path.empty())
        return;
    const Step& folder = step(depth() - 2);
    std::string path = join(folder.path, last().entry.name);
    std::string inner = join(folder.inner, last().entry.name);
    std::optional<Volume> volume = folder.volume;
    Step& entry = changeable(depth() - 1);
    entry.path = std::move(path);
    entry.inner = std::move(inner);
    entry.volume = std::move(volume);
}

Metadata Walk::take_entry() {
    return std::move(changeable(depth() - 1).entry);
}

const Step* Walk::folder() const {
    if (!found())
        return &last();
    return depth() > 1 ? &step(depth() - 2) : nullptr;
}

std::string Walk::path() const {
    if (found() && entry().path.empty() && depth() > 1)
        return join(step(depth() - 2).path, entry().entry.name);
    return found() ? entry().path : join(last().path, *missing);
}

std::string_view Walk::name() const {
    return found() ? std::string_view{entry().entry.name} : std::string_view{*missing};
}

const std::optional<Volume>& Walk::volume() const {
    // A step made without its texts is on its folder's volume.
    if (last().path.empty() && depth() > 1)
        return step(depth() - 2).volume;
    return last().volume;
}

std::string Walk::inner() const {
    if (found() && entry().path.empty() && depth() > 1)
        return join(step(depth() - 2).inner, entry().entry.name);
    return found() ? entry().inner : join(last().inner, *missing);
}

FileSystem& Walker::lock(const Volume& volume) {
    if (held_volume_ != volume) {
        // One volume's lock at a time, so that two walks can never wait for each other.
        held_.reset();
        held_volume_ = volume;
        held_.emplace(volume.lock());
        (*held_)->work_for(rights_->owner());
        ++holds_;
        see(volume);
    }
    return *held_->operator->();
}

// The account that the caches charge for this walk's owner, under the lock of the cache that `shares` belongs to.
CacheShares::Account Walker::account(CacheShares& shares) {
    account_ = shares.account_of(rights_->owner(), account_);
    return account_;
}

// Read under the volume's lock, before anything else is: what the walk then reads of it is as true as the count.
void Walker::see(const Volume& volume) {
    if (seen_count_ < MOST_SEEN)
        seen_[seen_count_] = {volume.serial(), volume.changes()};
    ++seen_count_;
}

// Starts the walk in the folder of its last name where the last walk that passed it is still true. The rights are
// asked of each folder again, since they may be another's. The walk shares the remembered steps: nothing is copied.
Result<bool> Walker::resume(Walk& walk, const Names& names) {
    std::shared_ptr<const Remembered> remembered;
    {
        auto folders = REMEMBERED.lock();
        if (const auto* found = folders->find(names.folder_hash(), account(folders->shares)))
            remembered = *found;
    }
    if (!remembered || !names.folder_is(remembered->names))
        return false;
    // The last volume is locked first, so that nothing can change its folders once its stamps have been read.
    if (const std::optional<Volume>& last = remembered->steps.back().volume)
        lock(*last);
    if (!still_true(*remembered))
        return false;
    for (const Step& above : std::span{remembered->steps}.first(names.of_folder())) {
        if (!rights_->may_search(above))
            return std::unexpected(FsError::PermissionDenied);
    }
    walk.kept_count_ = remembered->steps.size();
    no_mounts_below_ = remembered->no_mounts_below;
    walk.kept_ = std::move(remembered);
    return true;
}

// Keeps the folders of a walk whose names were all plain and whose steps are each sealed, and not /dev, whose nodes
// come and go with the disks.
void Walker::remember(const Walk& walk, const Names& names, uint64_t mounts_then) {
    if (seen_count_ > MOST_SEEN || mount_changes() != mounts_then ||
        walk.depth() != names.of_folder() + 1 + walk.found())
        return;

    Remembered remembered{{}, names.folder_hash(), {}, mounts_then, {}};
    Names::Cursor cursor = names.cursor();
    for (size_t i = 0; i < names.of_folder(); ++i) {
        const std::string_view name = cursor.next();
        if (is_dots(name))
            return;
        remembered.names.append(name);
        remembered.names.push_back('/');
    }
    const size_t count = names.of_folder() + 1;
    remembered.steps.reserve(count);
    remembered.bytes = sizeof(Remembered) + remembered.names.capacity();
    for (size_t at = 0; at < count; ++at) {
        const Step& step = walk.step(at);
        if (is_device_step(step) || (step.volume && !step.seal.sealed))
            return;
        remembered.steps.push_back(step);
        remembered.bytes += bytes_of(step);
        if (!step.volume || (!remembered.volumes.empty() && remembered.volumes.back().first == *step.volume))
            continue;
        // Its folders were read in its last hold.
        const Seen* last = nullptr;
        for (const Seen& seen : std::span{seen_}.first(seen_count_))
            last = seen.volume == step.volume->serial() ? &seen : last;
        if (!last)
            return;
        remembered.volumes.emplace_back(*step.volume, last->changes);
    }
    const Step& last = remembered.steps.back();
    remembered.no_mounts_below =
        child_mounts(last.path).empty() && (last.written.empty() || child_mounts(last.written).empty());

    make_room();
    auto fresh = std::make_shared<const Remembered>(std::move(remembered));
    // What goes is let go of after the lock, and nothing is allocated under it: past a few, the new folder stays out.
    std::array<std::shared_ptr<const Remembered>, 16> dropped;
    size_t taken = 0;
    auto folders = REMEMBERED.lock();
    if (fresh->bytes > folders->budget / 4)
        return;
    const CacheShares::Account owner = account(folders->shares);
    const size_t at = folders->place_for(*fresh, owner);
    if (at == RememberedFolders::NONE)
        return;
    dropped[taken++] = folders->take(at);
    while (folders->bytes + fresh->bytes > folders->budget && taken < dropped.size()) {
        if (auto gone = folders->take_unused(owner))
            dropped[taken++] = std::move(gone);
        else
            break;
    }
    if (folders->bytes + fresh->bytes > folders->budget)
        return;
    folders->put(at, std::move(fresh), owner);
    folders.unlock();
}

// One step on a volume, under its lock: what a walk found there before while it is still true, or the file system's
// answer, which is then kept. `seal` gets the stamps of what it gives.
Result<Found> Walker::look_up(FileSystem& files, const Step& folder, std::string_view name, Seal& seal) {
    const std::optional<uint64_t> key = folder_key(folder, files);
    if (!key) {
        seal = {};
        return files.look_up(folder.place, folder.inner, name);
    }

    make_room();
    const uint64_t volume = files.serial();
    const uint64_t changes = files.changes();
    const uint32_t hash = entry_hash(volume, *key, name);
    {
        // Copied out under the lock, which costs less than sharing the entry.
        auto entries = KNOWN.lock();
        if (KnownEntry* known = entries->find(volume, *key, hash, name);
            known && known->changes == changes && known->seal.holds()) {
            known->used = true;
            entries->shares.move(known->account, account(entries->shares));
            seal = known->seal;
            if (!known->found)
                return std::unexpected(FsError::NotFound);
            return *known->found;
        }
    }

    Result<Found> found = files.look_up(folder.place, folder.inner, name);
    if (!found && found.error() != FsError::NotFound)
        return found;
    seal = seal_of(files, *key, name, found ? std::optional{found->place.number} : std::nullopt);
    if (found && !found->place.known)
        seal = {}; // nothing names the entry, so nothing tells of its changes
    if (!seal.sealed)
        return found;
    KnownEntry fresh{volume, *key, changes, hash, true, std::string{name}, found ? std::optional{*found} : std::nullopt,
                     seal};
    auto entries = KNOWN.lock();
    fresh.account = account(entries->shares);
    (void)entries->keep(fresh);
    const bool widen = entries->wants_room();
    const size_t sets = entries->sets();
    const size_t most_sets = entries->most_sets;
    entries.unlock();
    if (widen)
        widen_entries(sets, most_sets);
    return found; // what `fresh` now holds goes after the lock
}

// The entry of a walk that ended on a folder it went on from, where something changed what that entry shows since.
Result<void> Walker::refresh_last(Walk& walk) {
    if (walk.depth() > walk.kept_count_ || !walk.found() || !walk.last().volume || walk.last().seal.state.holds())
        return {};
    const size_t at = walk.depth() - 1;
    FileSystem& files = lock(*walk.last().volume);
    Metadata entry = TRY(files.stat(walk.last().inner));
    Step& step = walk.changeable(at);
    entry.name = std::move(step.entry.name);
    step.entry = std::move(entry);
    step.seal = step.is_volume_root() ? seal_of_root(files) : Seal{};
    return {};
}

Result<std::optional<Step>> Walker::child(const Step& folder, std::string_view name, bool no_mounts_below) {
    const auto root_of = [&](const Volume& volume, std::string path) -> Result<std::optional<Step>> {
        FileSystem& files = lock(volume);
        Metadata root = TRY(files.stat("/"));
        root.name = last_name(path);
        return Step{std::move(path), std::move(root), volume, "/", {}, {}, seal_of_root(files)};
    };
    const auto made_by_mounts = [&](std::string path) -> std::optional<Step> {
        if (no_mounts_below || child_mounts(path).empty())
            return std::nullopt;
        return Step{std::move(path), synthetic_directory(name), std::nullopt, ""};
    };

    // Right below a kept folder on a volume, where nothing is mounted and each name is as it was written: the step
    // needs no text of its own.
    if (no_mounts_below && folder.volume && folder.written.empty()) {
        FileSystem& files = lock(*folder.volume);
        if (!files.name_fits(name))
            return std::unexpected(FsError::NameTooLong);
        Seal seal;
        auto found = look_up(files, folder, name, seal);
        if (!found && found.error() == FsError::NotFound)
            return std::nullopt;
        TRY(found);
        if (found->entry.name == name)
            return Step{"", std::move(found->entry), std::nullopt, "", std::move(found->place), {}, seal};
        std::string spelled = join(folder.path, found->entry.name);
        std::string inner = join(folder.inner, found->entry.name);
        return Step{std::move(spelled),      std::move(found->entry), folder.volume, std::move(inner),
                    std::move(found->place), join(folder.path, name), seal};
    }

    std::string path = join(folder.path, name);
    // Only a folder spelled otherwise than it was written has a written path of its own.
    std::string written = folder.written.empty() ? std::string{} : join(folder.written, name);
    if (!written.empty() && written != path && !no_mounts_below) {
        if (const auto mounted = volume_at(written))
            return root_of(*mounted, std::move(written));
    }
    if (path == DEVICE_DIRECTORY)
        return Step{std::move(path), dev_dir_meta(), std::nullopt, ""};
    if (folder.path == DEVICE_DIRECTORY) {
        const auto node = device_node(path);
        if (!node)
            return std::nullopt;
        return Step{std::move(path), device_meta(name, *node), std::nullopt, ""};
    }
    if (const auto mounted = no_mounts_below ? std::nullopt : volume_at(path))
        return root_of(*mounted, std::move(path));
    if (!folder.volume)
        return made_by_mounts(std::move(written.empty() ? path : written));

    FileSystem& files = lock(*folder.volume);
    if (!files.name_fits(name))
        return std::unexpected(FsError::NameTooLong);
    Seal seal;
    auto found = look_up(files, folder, name, seal);
    if (!found && found.error() == FsError::NotFound)
        return made_by_mounts(std::move(written.empty() ? path : written));
    TRY(found);

    // A volume that ignores case answers with the name as it stores it, and that is the name the path goes on with.
    const std::string& spelled = found->entry.name;
    if (spelled != name) {
        if (written.empty())
            written = std::move(path);
        path = join(folder.path, spelled);
        if (const auto mounted = no_mounts_below ? std::nullopt : volume_at(path))
            return root_of(*mounted, std::move(path));
    }
    std::string inner = join(folder.inner, spelled);
    if (written == path)
        written.clear();
    return Step{std::move(path),         std::move(found->entry), folder.volume, std::move(inner),
                std::move(found->place), std::move(written),      seal};
}

Result<Walk> Walker::walk(std::string_view path, std::string_view base) {
    if (path.empty())
        return std::unexpected(FsError::NotFound);

    // The caller's folder is walked like the rest, so a folder that has gone since is not found.
    const Names names{path, base};

    Walk walk;
    seen_count_ = 0;
    if (held_volume_)
        see(*held_volume_);
    const uint64_t mounts_then = mount_changes();
    const bool resumed = names.of_folder() > 0 && TRY(resume(walk, names));
    if (!resumed) {
        const Volume root = TRY_OR(volume_at("/"), FsError::NotMounted);
        FileSystem& files = lock(root);
        Metadata top = TRY(files.stat("/"));
        top.name = "/";
        walk.push({"/", std::move(top), root, "/", {}, {}, seal_of_root(files)});
    }

    // A walk that went on from a kept folder has its last name left, and need not read the others again.
    Names::Cursor cursor = names.cursor();
    for (size_t i = resumed ? names.of_folder() : 0; i < names.size(); ++i) {
        const std::string_view name = resumed ? names.last() : cursor.next();
        walk.spell_last();
        const Step& here = walk.last();
        if (!here.entry.is_directory())
            return std::unexpected(FsError::NotDirectory);
        if (!rights_->may_search(here))
            return std::unexpected(FsError::PermissionDenied);

        if (name == ".")
            continue;
        if (name == "..") {
            // Above the root is the root.
            if (walk.depth() > 1)
                walk.pop();
            continue;
        }
        // Right below a kept folder, the mount table is as it was when the folder was kept.
        std::optional<Step> next = TRY(child(here, name, resumed && i == names.of_folder() && no_mounts_below_));
        if (!next) {
            if (i + 1 < names.size() || i < names.of_base())
                return std::unexpected(FsError::NotFound);
            walk.missing = std::string{name};
            break;
        }
        walk.push(std::move(*next));
    }

    const bool has_names = names.size() > names.of_base();
    walk.ends_in_dots = has_names && is_dots(names.last());
    walk.wants_directory = walk.ends_in_dots || (path.ends_with('/') && has_names);
    if (walk.found() && walk.wants_directory && !walk.entry().entry.is_directory())
        return std::unexpected(FsError::NotDirectory);

    if (!resumed && names.of_folder() > 0 && !walk.ends_in_dots)
        remember(walk, names, mounts_then);
    if (resumed)
        TRY(refresh_last(walk));

    // ".." out of a mount ends on the volume below it.
    if (walk.volume() && held_volume_ != walk.volume())
        TRY(files(walk));
    walk.hold = holds_;
    if (!rights_->may_see(walk))
        return std::unexpected(FsError::PermissionDenied);
    return walk;
}

// What `walk` would find, where every step of it is remembered and still true: each step was read under its volume's
// lock, and its stamps, which every change raises before it is over, still hold. An answer given while a change is
// under way is the one from before it.
Result<std::optional<Walk>> Walker::known_walk(std::string_view path, std::string_view base) {
    const Names names{path, base};
    if (names.of_folder() == 0 || names.size() == names.of_base() || is_dots(names.last()) || path.ends_with('/'))
        return std::nullopt;
    std::shared_ptr<const Remembered> remembered;
    {
        auto folders = REMEMBERED.lock();
        if (const auto* found = folders->find(names.folder_hash(), account(folders->shares)))
            remembered = *found;
    }
    if (!remembered || !names.folder_is(remembered->names) || !remembered->no_mounts_below)
        return std::nullopt;
    const Step& folder = remembered->steps.back();
    if (!folder.volume || !folder.written.empty() || !still_true(*remembered))
        return std::nullopt;
    for (const Step& above : remembered->steps) {
        if (!rights_->may_search(above))
            return std::unexpected(FsError::PermissionDenied);
    }

    const std::string_view name = names.last();
    const uint64_t key = folder.place.known ? folder.place.number : folder.volume->root_number();
    if (!folder.place.known && folder.inner != "/")
        return std::nullopt;
    const uint64_t volume = folder.volume->serial();
    const uint64_t changes = folder.volume->changes();
    std::optional<Found> found;
    Seal seal;
    {
        auto entries = KNOWN.lock();
        KnownEntry* known = entries->find(volume, key, entry_hash(volume, key, name), name);
        if (!known || known->changes != changes || !known->seal.holds() ||
            (known->found && known->found->entry.name != name))
            return std::nullopt;
        known->used = true;
        entries->shares.move(known->account, account(entries->shares));
        seal = known->seal;
        found = known->found;
    }

    Walk walk;
    walk.kept_count_ = remembered->steps.size();
    walk.kept_ = std::move(remembered);
    if (found)
        walk.push(Step{"", std::move(found->entry), std::nullopt, "", std::move(found->place), {}, seal});
    else
        walk.missing = std::string{name};
    if (!rights_->may_see(walk))
        return std::unexpected(FsError::PermissionDenied);
    return walk;
}

// Only where the folder's step still holds: a FAT folder that grew for the new name has left its place behind.
void Walker::learn(const Walk& walk) {
    const Step& folder = walk.last();
    if (walk.found() || !folder.volume || held_volume_ != folder.volume || walk.hold != holds_ ||
        !folder.seal.lets_through())
        return;
    Seal seal;
    (void)look_up(*held_->operator->(), folder, *walk.missing, seal);
}

Result<FileSystem*> Walker::files(Walk& walk) {
    const std::optional<Volume> volume = walk.volume();
    if (!volume)
        return std::unexpected(FsError::NotSupported);
    if (held_volume_ == volume && walk.hold == holds_)
        return held_->operator->();

    FileSystem& files = lock(*volume);
    walk.hold = holds_;
    walk.spell_last();
    for (size_t at = 0; at < walk.depth(); ++at) {
        if (walk.step(at).volume != volume || walk.step(at).is_volume_root())
            continue;
        Step& step = walk.changeable(at);
        std::string name = std::move(step.entry.name);
        step.entry = TRY(files.stat(step.inner));
        step.entry.name = std::move(name);
        step.place = {};
        step.seal = {};
    }
    return &files;
}

namespace {

class Unlimited final : public Rights {
public:
    bool may_search(const Step&) const override { return true; }
    bool may_see(const Walk&) const override { return true; }
    bool may_open(const Walk&, uint32_t) const override { return true; }
    bool may_change_entry(const Walk&, bool) const override { return true; }
    bool may_change_mode(const Walk&) const override { return true; }
    uint32_t owner() const override { return CacheShares::SYSTEM; }
};

constinit const Unlimited UNLIMITED;

} // namespace

const Rights& FULL_RIGHTS = UNLIMITED;

Result<Walk> walk_existing(std::string_view path) {
    Walk walk = TRY(Walker{}.walk(path));
    if (!walk.found())
        return std::unexpected(FsError::NotFound);
    return walk;
}

Result<std::string> walked_path(std::string_view path, std::string_view base) {
    return TRY(Walker{}.walk(path, base)).path();
}

} // namespace fs
