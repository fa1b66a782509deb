#include "fs/walk.h"

#include "base/try.h"
#include "fs/devices.h"
#include "fs/mount.h"
#include "fs/path.h"
#include "sync/spin_lock.h"

namespace fs {
namespace {

bool is_dots(std::string_view name) {
    return name == "." || name == "..";
}

// The folders that a walk passed, from which a later walk to a name in the same folder starts: true for as long as the
// mount table and each volume on the way count no change since they were read. A walk to another folder takes the
// place. Never changed once it is here, so that walks share it without a lock.
struct Remembered {
    std::vector<std::string> names; // of the folders, as written
    std::vector<Step> steps;        // the root first, then one for each name
    uint64_t mount_changes;
    std::vector<std::pair<Volume, uint64_t>> volumes; // on the way, each with its count of changes
};

constinit sync::SpinLock<std::shared_ptr<const Remembered>> REMEMBERED;

bool is_device_step(const Step& step) {
    return step.path == DEVICE_DIRECTORY || is_below(step.path, DEVICE_DIRECTORY);
}

} // namespace

void forget_walks() {
    const std::shared_ptr<const Remembered> dropped = std::exchange(*REMEMBERED.lock(), nullptr);
}

const Step* Walk::folder() const {
    if (!found())
        return &steps.back();
    return steps.size() > 1 ? &steps[steps.size() - 2] : nullptr;
}

std::span<const Step> Walk::above() const {
    return std::span{steps}.first(found() ? steps.size() - 1 : steps.size());
}

std::string Walk::path() const {
    return found() ? entry().path : join(steps.back().path, *missing);
}

std::string_view Walk::name() const {
    return found() ? std::string_view{entry().entry.name} : std::string_view{*missing};
}

const std::optional<Volume>& Walk::volume() const {
    return steps.back().volume;
}

std::string Walk::inner() const {
    return found() ? entry().inner : join(steps.back().inner, *missing);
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
        seen_[seen_count_] = {volume, volume.changes()};
    ++seen_count_;
}

// Starts the walk in `folder` where the last walk that passed it is still true. The rights are asked of each folder
// again, since they may be another's.
Result<bool> Walker::resume(Walk& walk, std::span<const std::string_view> folder) {
    const std::shared_ptr<const Remembered> remembered = *REMEMBERED.lock();
    if (!remembered || !std::ranges::equal(remembered->names, folder))
        return false;
    // The last volume is locked first, so that nothing can change its folders once its count has been read.
    if (const std::optional<Volume>& last = remembered->steps.back().volume)
        lock(*last);
    for (const auto& [volume, changes] : remembered->volumes) {
        if (volume.changes() != changes)
            return false;
    }
    for (const Step& above : std::span{remembered->steps}.first(folder.size())) {
        if (!rights_->may_search(above))
            return std::unexpected(FsError::PermissionDenied);
    }
    walk.steps.assign(remembered->steps.begin(), remembered->steps.end());
    return true;
}

// Keeps the folders of a walk whose names were all plain, on volumes that count their changes, and not /dev, whose
// nodes come and go with the disks.
void Walker::remember(const Walk& walk, std::span<const std::string_view> folder, uint64_t mounts_then) const {
    if (seen_count_ > MOST_SEEN || std::ranges::any_of(folder, is_dots) || mount_changes() != mounts_then)
        return;

    Remembered remembered{{folder.begin(), folder.end()}, {}, mounts_then, {}};
    const std::span<const Step> steps = std::span{walk.steps}.first(folder.size() + 1);
    for (const Step& step : steps) {
        if (is_device_step(step))
            return;
        if (!step.volume || (!remembered.volumes.empty() && remembered.volumes.back().first == *step.volume))
            continue;
        // Its folders were read in its last hold.
        const Seen* last = nullptr;
        for (const Seen& seen : std::span{seen_}.first(seen_count_))
            last = seen.volume == step.volume ? &seen : last;
        if (!last || !last->changes)
            return;
        remembered.volumes.emplace_back(*step.volume, *last->changes);
    }
    remembered.steps.assign(steps.begin(), steps.end());

    auto fresh = std::make_shared<const Remembered>(std::move(remembered));
    const std::shared_ptr<const Remembered> dropped = std::exchange(*REMEMBERED.lock(), std::move(fresh));
}

Result<std::optional<Step>> Walker::child(const Step& folder, std::string_view name) {
    const auto root_of = [&](const Volume& volume, std::string path) -> Result<std::optional<Step>> {
        Metadata root = TRY(lock(volume).stat("/"));
        root.name = last_name(path);
        return Step{std::move(path), std::move(root), volume, "/"};
    };
    const auto made_by_mounts = [&](std::string path) -> std::optional<Step> {
        if (child_mounts(path).empty())
            return std::nullopt;
        return Step{std::move(path), synthetic_directory(name), std::nullopt, ""};
    };

    std::string path = join(folder.path, name);
    // Only a folder spelled otherwise than it was written has a written path of its own.
    std::string written = folder.written.empty() ? std::string{} : join(folder.written, name);
    if (!written.empty() && written != path) {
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
    if (const auto mounted = volume_at(path))
        return root_of(*mounted, std::move(path));
    if (!folder.volume)
        return made_by_mounts(std::move(written.empty() ? path : written));

    FileSystem& files = lock(*folder.volume);
    if (!files.name_fits(name))
        return std::unexpected(FsError::NameTooLong);
    auto found = files.look_up(folder.place, folder.inner, name);
    if (!found && found.error() == FsError::NotFound)
        return made_by_mounts(std::move(written.empty() ? path : written));
    TRY(found);

    // A volume that ignores case answers with the name as it stores it, and that is the name the path goes on with.
    const std::string& spelled = found->entry.name;
    if (spelled != name) {
        if (written.empty())
            written = std::move(path);
        path = join(folder.path, spelled);
        if (const auto mounted = volume_at(path))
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
    const bool relative = !path.starts_with('/');
    std::vector<std::string_view> names;
    names.reserve((relative ? components(base).size() : 0) + components(path).size());
    if (relative)
        std::ranges::copy(components(base), std::back_inserter(names));
    const size_t first_of_path = names.size();
    std::ranges::copy(components(path), std::back_inserter(names));

    Walk walk;
    walk.steps.reserve(names.size() + 1);
    seen_count_ = 0;
    if (held_volume_)
        see(*held_volume_);
    const uint64_t mounts_then = mount_changes();
    const std::span<const std::string_view> folder = std::span{names}.first(names.empty() ? 0 : names.size() - 1);
    const bool resumed = !folder.empty() && TRY(resume(walk, folder));
    if (!resumed) {
        const Volume root = TRY_OR(volume_at("/"), FsError::NotMounted);
        Metadata top = TRY(lock(root).stat("/"));
        top.name = "/";
        walk.steps.push_back({"/", std::move(top), root, "/"});
    }

    for (size_t i = resumed ? folder.size() : 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        const Step& here = walk.steps.back();
        if (!here.entry.is_directory())
            return std::unexpected(FsError::NotDirectory);
        if (!rights_->may_search(here))
            return std::unexpected(FsError::PermissionDenied);

        if (name == ".")
            continue;
        if (name == "..") {
            // Above the root is the root.
            if (walk.steps.size() > 1)
                walk.steps.pop_back();
            continue;
        }
        std::optional<Step> next = TRY(child(here, name));
        if (!next) {
            if (i + 1 < names.size() || i < first_of_path)
                return std::unexpected(FsError::NotFound);
            walk.missing = std::string{name};
            break;
        }
        walk.steps.push_back(std::move(*next));
    }

    const bool has_names = names.size() > first_of_path;
    walk.ends_in_dots = has_names && is_dots(names.back());
    walk.wants_directory = walk.ends_in_dots || (path.ends_with('/') && has_names);
    if (walk.found() && walk.wants_directory && !walk.entry().entry.is_directory())
        return std::unexpected(FsError::NotDirectory);

    if (!resumed && !folder.empty() && !walk.ends_in_dots)
        remember(walk, folder, mounts_then);

    // ".." out of a mount ends on the volume below it.
    if (walk.volume() && held_volume_ != walk.volume())
        TRY(files(walk));
    walk.hold = holds_;
    if (!rights_->may_see(walk))
        return std::unexpected(FsError::PermissionDenied);
    return walk;
}

Result<FileSystem*> Walker::files(Walk& walk) {
    const std::optional<Volume>& volume = walk.volume();
    if (!volume)
        return std::unexpected(FsError::NotSupported);
    if (held_volume_ == volume && walk.hold == holds_)
        return held_->operator->();

    FileSystem& files = lock(*volume);
    walk.hold = holds_;
    for (Step& step : walk.steps) {
        if (step.volume == volume && !step.is_volume_root()) {
            std::string name = std::move(step.entry.name);
            step.entry = TRY(files.stat(step.inner));
            step.entry.name = std::move(name);
            step.place = {};
        }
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
