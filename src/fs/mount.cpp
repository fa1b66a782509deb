#include "fs/mount.h"

#include <algorithm>

#include "base/text.h"
#include "base/try.h"
#include "fs/freeze.h"
#include "fs/guard.h"
#include "fs/path.h"
#include "fs/walk.h"
#include "log/log.h"
#include "storage/registry.h"
#include "sync/spin_lock.h"

namespace fs {
namespace {

struct Mount {
    Volume volume;
    std::string point;
    std::string device;
};

// Raised with each change, while the table is locked.
constinit std::atomic<uint64_t> MOUNT_CHANGES{0};

// A volume that was mounted once and may still be alive. A second driver on its sectors would corrupt them.
struct Claim {
    std::weak_ptr<Volume::State> volume;
    storage::Placement placement;
};

struct MountTable {
    std::vector<Mount> mounts;
    std::vector<Claim> claims;

    bool has_point(std::string_view point) const { return std::ranges::contains(mounts, point, &Mount::point); }

    bool is_claimed(const storage::Placement& placement) {
        std::erase_if(claims, [](const Claim& claim) { return claim.volume.expired(); });
        return std::ranges::any_of(claims, [&](const Claim& claim) { return claim.placement.overlaps(placement); });
    }

    // The caller lets go of the volume after unlocking, since it may be the last handle to a large cache.
    std::optional<Volume> take(std::string_view point) {
        const auto found = std::ranges::find(mounts, point, &Mount::point);
        if (found == mounts.end())
            return std::nullopt;

        Volume volume = std::move(found->volume);
        mounts.erase(found);
        MOUNT_CHANGES.fetch_add(1, std::memory_order_release);
        return volume;
    }
};

constinit sync::SpinLock<MountTable> MOUNTS;

} // namespace

Result<Resolved> resolve(std::string_view path) {
    const auto table = MOUNTS.lock();
    const Mount* best = nullptr;
    for (const Mount& mount : table->mounts) {
        const bool matches = mount.point == "/" || mount.point == path || is_below(path, mount.point);
        if (matches && (!best || mount.point.size() > best->point.size()))
            best = &mount;
    }
    if (!best)
        return std::unexpected(FsError::NotMounted);

    const std::string_view inner = best->point == "/" ? path : path.substr(best->point.size());
    return Resolved{best->volume, std::string{inner.empty() ? "/" : inner}};
}

namespace {

// A volume that was left in use (a power cut, or a system that did not finish) may hold a part of an operation that
// only a check mends: a name gone from its folder while its inode is still in use, a link that counts a name that
// never arrived. It is checked and mended before the system writes to it, as `fsck -y` would mend it, and only a
// repair that mends all it finds is written; otherwise the volume stays as it is and the log says so.
void mend_left_in_use(const Volume& volume, std::string_view name) {
    const auto note = [&](std::string_view finding) { log::serial("fs: {}: {}\n", name, base::printable(finding)); };
    const CheckResult report = volume.lock()->check(note, true);
    if (!report)
        log::serial("fs: {} was left in use, and its check failed: {}\n", name, report.error());
    else if (report->clean())
        log::serial("fs: {} was left in use; its check found it whole\n", name);
    else if (report->unrepaired != 0)
        log::serial("fs: {} was left in use; its check found {} problems and wrote nothing (fsck -y)\n", name,
                    report->findings());
    else
        log::serial("fs: {} was left in use; its check mended {} problems\n", name, report->findings());
}

} // namespace

Result<std::string> mount_volume(const storage::DeviceHandle& device, std::string_view point, std::string* why) {
    // Asked before opening too: what the new driver reads while an old one still writes would be stale.
    const storage::Placement placement = device->placement();
    const bool was_claimed = MOUNTS.lock()->is_claimed(placement);

    const Volume volume = TRY(open_volume(device, why));
    const std::string name = device->name();
    if (point != "/" && guarded(point, true))
        return std::unexpected(FsError::PermissionDenied);

    auto table = MOUNTS.lock();
    if (was_claimed || table->is_claimed(placement) || table->has_point(point) ||
        std::ranges::contains(table->mounts, name, &Mount::device))
        return std::unexpected(FsError::Busy);

    table->mounts.push_back({volume, std::string{point}, name});
    MOUNT_CHANGES.fetch_add(1, std::memory_order_release);
    table->claims.push_back({volume.watch(), placement});
    table.unlock();

    log::serial("fs: mounted {} ({} '{}') at {}\n", name, volume.kind(), volume.label(), point);
    if (!volume.copy_in_use().empty())
        log::serial("fs: {} is read by {}; fsck -y writes it back\n", name, volume.copy_in_use());
    else if (volume.lock()->found_in_use())
        mend_left_in_use(volume, name);
    return volume.label();
}

Result<void> unmount(std::string_view point) {
    auto table = MOUNTS.lock();
    if (point == "/" ||
        std::ranges::any_of(table->mounts, [&](const Mount& mount) { return is_below(mount.point, point); }))
        return std::unexpected(FsError::Busy);

    const Volume volume = TRY_OR(table->take(point), FsError::NotMounted);
    table.unlock();
    forget_walks(volume.serial());

    // A last chance for what an earlier I/O error, reported at the time, kept from the disk.
    (void)volume.lock()->close();
    return {};
}

void force_unmount(std::string_view point) {
    const std::optional<Volume> dropped = MOUNTS.lock()->take(point);
    if (dropped)
        forget_walks(dropped->serial());
}

uint64_t mount_changes() {
    return MOUNT_CHANGES.load(std::memory_order_acquire);
}

std::vector<MountInfo> mounts() {
    std::vector<MountInfo> copies;
    for (const auto table = MOUNTS.lock(); const Mount& mount : table->mounts)
        copies.push_back({mount.point, mount.device, mount.volume.label(), mount.volume.kind()});
    return copies;
}

bool is_mount_point(std::string_view path) {
    return MOUNTS.lock()->has_point(path);
}

std::optional<Volume> volume_at(std::string_view point) {
    const auto table = MOUNTS.lock();
    const auto found = std::ranges::find(table->mounts, point, &Mount::point);
    return found == table->mounts.end() ? std::nullopt : std::optional{found->volume};
}

std::vector<std::string> child_mounts(std::string_view directory) {
    std::vector<std::string> names;
    for (const auto table = MOUNTS.lock(); const Mount& mount : table->mounts) {
        if (!is_below(mount.point, directory))
            continue;

        const auto below = components(std::string_view{mount.point}.substr(directory.size()));
        if (!below.empty())
            names.emplace_back(below.front());
    }
    return names;
}

std::optional<std::string> mount_of(std::string_view device_name) {
    const auto table = MOUNTS.lock();
    const auto found = std::ranges::find(table->mounts, device_name, &Mount::device);
    return found == table->mounts.end() ? std::nullopt : std::optional{found->point};
}

storage::DeviceHandle block_device(std::string_view name) {
    for (const auto& devices : {storage::disks(), storage::volumes()}) {
        if (const auto found = std::ranges::find(devices, name, &storage::BlockDevice::name); found != devices.end())
            return *found;
    }
    return nullptr;
}

Result<Capacity> capacity_of(std::string_view path) {
    return TRY(resolve(path)).volume.lock()->capacity();
}

void freeze() {
    // Less than the watchdog allows the compositor, which may be the caller.
    constexpr uint64_t PATIENCE_MS = 2000;

    const std::vector<Mount> mounted = MOUNTS.lock()->mounts;
    for (const Mount& mount : mounted) {
        if (!mount.volume.freeze(PATIENCE_MS))
            log::serial("fs: {} is still busy\n", mount.point);
    }
}

} // namespace fs
