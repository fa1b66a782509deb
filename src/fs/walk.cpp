#include "fs/walk.h"

#include "base/try.h"
#include "fs/devices.h"
#include "fs/mount.h"
#include "fs/name_index.h"
#include "fs/path.h"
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
// mount table and each volume on the way count no change since they were read. Never changed once it is made, so that
// walks share it without a lock.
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

// Remembered folders, found by the hash of their names in a set of a few slots: as many as fit into the budget, or
// into the slots.
struct RememberedFolders {
    static constexpr size_t WAYS = 4;
    static constexpr size_t SETS = 1024;
    static constexpr size_t SLOTS = WAYS * SETS;
    static constexpr size_t BUDGET = size_t{4} << 20;

    std::array<std::shared_ptr<const Remembered>, SLOTS> slots{};
    std::array<uint8_t, SETS> next_way{}; // which slot of the set a new folder takes when all are in use
    size_t bytes = 0;
    size_t count = 0;
    size_t hand = 0; // the next slot to empty when the budget is spent

    static size_t set_of(uint32_t hash) { return (hash * 2654435761u >> 16) % SETS * WAYS; }

    const std::shared_ptr<const Remembered>* find(uint32_t hash) const {
        for (size_t at = set_of(hash); at < set_of(hash) + WAYS; ++at) {
            if (slots[at] && slots[at]->hash == hash)
                return &slots[at];
        }
        return nullptr;
    }

    // The slot for a folder of this hash: its own, an empty one, or the next of its set in turn.
    size_t place_for(const Remembered& folder) {
        const size_t first = set_of(folder.hash);
        for (size_t at = first; at < first + WAYS; ++at) {
            if (slots[at] && slots[at]->hash == folder.hash && slots[at]->names == folder.names)
                return at;
        }
        for (size_t at = first; at < first + WAYS; ++at) {
            if (!slots[at])
                return at;
        }
        uint8_t& way = next_way[first / WAYS];
        way = (way + 1) % WAYS;
        return first + way;
    }

    // What goes is handed back, to be let go of once the lock is free: it may hold the last handle of a volume.
    std::shared_ptr<const Remembered> take(size_t at) {
        std::shared_ptr<const Remembered> gone = std::move(slots[at]);
        if (gone) {
            bytes -= gone->bytes;
            --count;
        }
        return gone;
    }
};

constinit sync::SpinLock<RememberedFolders> REMEMBERED;

// Entries that walks found, and names that they did not, by (volume, folder, name): each true while its volume's count
// of changes is the one it was found at. A fixed number of slots, each of a bounded size, so the whole is bounded by
// memory; a new entry takes the slot of whatever shared its hash. An entry is made outside the lock and swapped into
// its slot, so that nothing is allocated or freed under the lock.
struct KnownEntry {
    uint64_t volume = 0; // its serial; 0 for an empty slot
    uint64_t folder = 0;
    uint64_t changes = 0;
    uint32_t hash = 0;
    std::string name;
    std::optional<Found> found; // nothing: no such name
};

struct KnownEntries {
    static constexpr size_t SLOTS = 4096;
    std::array<KnownEntry, SLOTS> slots{};
    size_t count = 0;
};

constinit sync::SpinLock<KnownEntries> KNOWN;

// What stands for a volume's root folder, whose place a walk does not know.
constexpr uint64_t ROOT_FOLDER = UINT64_MAX;

uint32_t entry_hash(uint64_t volume, uint64_t folder, std::string_view name) {
    uint64_t hash = (volume * 0x9E3779B97F4A7C15u) ^ (folder * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<uint32_t>(hash >> 32) ^ PlaceTable::hash(name);
}

// Where a folder's entries are kept: nothing for a folder that the walk knows by its path alone.
std::optional<uint64_t> folder_key(const Step& folder) {
    if (folder.place.known)
        return folder.place.number;
    if (folder.inner == "/")
        return ROOT_FOLDER;
    return std::nullopt;
}

bool is_device_step(const Step& step) {
    return step.path == DEVICE_DIRECTORY || is_below(step.path, DEVICE_DIRECTORY);
}

} // namespace

void forget_walks() {
    // Let go of outside the locks, since one may be the last handle of a volume.
    std::vector<std::shared_ptr<const void>> dropped;
    dropped.reserve(RememberedFolders::SLOTS);
    {
        auto remembered = REMEMBERED.lock();
        for (size_t at = 0; at < RememberedFolders::SLOTS; ++at) {
            if (auto gone = remembered->take(at))
                dropped.push_back(std::move(gone));
        }
    }
    // An entry holds no volume, so emptying its slot is enough.
    auto known = KNOWN.lock();
    for (KnownEntry& slot : known->slots)
        slot.volume = 0;
    known->count = 0;
    known.unlock();
}

WalkMemory walk_memory() {
    WalkMemory memory;
    {
        const auto remembered = REMEMBERED.lock();
        memory.folders = remembered->count;
        memory.folder_bytes = remembered->bytes;
    }
    memory.entries = KNOWN.lock()->count;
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
        ++holds_;
        see(volume);
    }
    return *held_->operator->();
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
        const auto folders = REMEMBERED.lock();
        if (const auto* found = folders->find(names.folder_hash()))
            remembered = *found;
    }
    if (!remembered || !names.folder_is(remembered->names))
        return false;
    // The last volume is locked first, so that nothing can change its folders once its count has been read.
    if (const std::optional<Volume>& last = remembered->steps.back().volume)
        lock(*last);
    if (mount_changes() != remembered->mount_changes)
        return false;
    for (const auto& [volume, changes] : remembered->volumes) {
        if (volume.changes() != changes)
            return false;
    }
    for (const Step& above : std::span{remembered->steps}.first(names.of_folder())) {
        if (!rights_->may_search(above))
            return std::unexpected(FsError::PermissionDenied);
    }
    walk.kept_count_ = remembered->steps.size();
    no_mounts_below_ = remembered->no_mounts_below;
    walk.kept_ = std::move(remembered);
    return true;
}

// Keeps the folders of a walk whose names were all plain, on volumes that count their changes, and not /dev, whose
// nodes come and go with the disks.
void Walker::remember(const Walk& walk, const Names& names, uint64_t mounts_then) const {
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
        if (is_device_step(step))
            return;
        remembered.steps.push_back(step);
        remembered.bytes += bytes_of(step);
        if (!step.volume || (!remembered.volumes.empty() && remembered.volumes.back().first == *step.volume))
            continue;
        // Its folders were read in its last hold.
        const Seen* last = nullptr;
        for (const Seen& seen : std::span{seen_}.first(seen_count_))
            last = seen.volume == step.volume->serial() ? &seen : last;
        if (!last || !last->changes)
            return;
        remembered.volumes.emplace_back(*step.volume, *last->changes);
    }
    if (remembered.bytes > RememberedFolders::BUDGET / 4)
        return;
    const Step& last = remembered.steps.back();
    remembered.no_mounts_below =
        child_mounts(last.path).empty() && (last.written.empty() || child_mounts(last.written).empty());

    auto fresh = std::make_shared<const Remembered>(std::move(remembered));
    // What goes is let go of after the lock, and nothing is allocated under it: past a few, the new folder stays out.
    std::array<std::shared_ptr<const Remembered>, 16> dropped;
    size_t taken = 0;
    auto folders = REMEMBERED.lock();
    const size_t at = folders->place_for(*fresh);
    dropped[taken++] = folders->take(at);
    while (folders->bytes + fresh->bytes > RememberedFolders::BUDGET && taken < dropped.size()) {
        folders->hand = (folders->hand + 1) % RememberedFolders::SLOTS;
        if (auto gone = folders->take(folders->hand))
            dropped[taken++] = std::move(gone);
    }
    if (folders->bytes + fresh->bytes > RememberedFolders::BUDGET)
        return;
    folders->bytes += fresh->bytes;
    ++folders->count;
    folders->slots[at] = std::move(fresh);
    folders.unlock();
}

// One step on a volume, under its lock: what a walk found there before while nothing changed, or the file system's
// answer, which is then kept.
Result<Found> Walker::look_up(FileSystem& files, const Step& folder, std::string_view name) {
    const std::optional<uint64_t> changes = folder.volume->changes();
    const std::optional<uint64_t> key = folder_key(folder);
    if (!changes || !key)
        return files.look_up(folder.place, folder.inner, name);

    const uint64_t volume = folder.volume->serial();
    const uint32_t hash = entry_hash(volume, *key, name);
    const size_t at = hash % KnownEntries::SLOTS;
    {
        // Copied out under the lock, which costs less than sharing the entry.
        const auto entries = KNOWN.lock();
        const KnownEntry& known = entries->slots[at];
        if (known.volume == volume && known.hash == hash && known.folder == *key && known.changes == *changes &&
            known.name == name) {
            if (!known.found)
                return std::unexpected(FsError::NotFound);
            return *known.found;
        }
    }

    Result<Found> found = files.look_up(folder.place, folder.inner, name);
    if (!found && found.error() != FsError::NotFound)
        return found;
    KnownEntry fresh{volume, *key, *changes, hash, std::string{name}, found ? std::optional{*found} : std::nullopt};
    auto entries = KNOWN.lock();
    entries->count += entries->slots[at].volume == 0;
    std::swap(entries->slots[at], fresh);
    entries.unlock();
    return found; // what `fresh` now holds goes after the lock
}

Result<std::optional<Step>> Walker::child(const Step& folder, std::string_view name, bool no_mounts_below) {
    const auto root_of = [&](const Volume& volume, std::string path) -> Result<std::optional<Step>> {
        Metadata root = TRY(lock(volume).stat("/"));
        root.name = last_name(path);
        return Step{std::move(path), std::move(root), volume, "/"};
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
        auto found = look_up(files, folder, name);
        if (!found && found.error() == FsError::NotFound)
            return std::nullopt;
        TRY(found);
        if (found->entry.name == name)
            return Step{"", std::move(found->entry), std::nullopt, "", std::move(found->place)};
        std::string spelled = join(folder.path, found->entry.name);
        std::string inner = join(folder.inner, found->entry.name);
        return Step{std::move(spelled), std::move(found->entry), folder.volume,
                    std::move(inner),   std::move(found->place), join(folder.path, name)};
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
    auto found = look_up(files, folder, name);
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
    return Step{std::move(path),  std::move(found->entry), folder.volume,
                std::move(inner), std::move(found->place), std::move(written)};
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
        Metadata top = TRY(lock(root).stat("/"));
        top.name = "/";
        walk.push({"/", std::move(top), root, "/"});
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

    // ".." out of a mount ends on the volume below it.
    if (walk.volume() && held_volume_ != walk.volume())
        TRY(files(walk));
    walk.hold = holds_;
    if (!rights_->may_see(walk))
        return std::unexpected(FsError::PermissionDenied);
    return walk;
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
