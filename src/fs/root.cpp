#include "fs/root.h"

#include "arch/x86_64/pit.h"
#include "base/text.h"
#include "boot/boot.h"
#include "fs/block_cache.h"
#include "fs/vfs.h"
#include "log/log.h"
#include "memory/layout.h"
#include "memory/pmm.h"
#include "sched/sched.h"
#include "storage/partition_format.h"
#include "storage/registry.h"

namespace fs {
namespace {

using storage::DeviceHandle;
using storage::Guid;
using Volumes = std::vector<DeviceHandle>;

constexpr uint64_t ROOT_WAIT_MS = 10'000;
constexpr uint64_t ROOT_POLL_MS = 200;

struct RootSpec {
    // The partition that the command line names, until the boot has made its choice.
    std::optional<Guid> wanted;

    // Until start-up looks at the registry, new volumes are left for it: one of them may be the root.
    bool started = false;
};

// The mutex is held while a volume is being placed, so that the boot and a hot-plugged disk take turns.
constinit sched::mutex::Mutex<RootSpec> ROOT_SPEC;

// The first word with one of the two prefixes decides, even if the rest of it is no GUID.
std::optional<Guid> read_selector() {
    for (const std::string_view word : base::words(boot::cmdline())) {
        for (const std::string_view prefix : {"root=PARTUUID=", "root=partuuid="}) {
            if (const auto text = base::strip_prefix(word, prefix))
                return storage::parse_guid(*text);
        }
    }
    return std::nullopt;
}

bool has_type(const DeviceHandle& volume, const Guid& type) {
    const auto record = storage::partition_info(*volume);
    return record && record->type_guid == type;
}

bool has_guid(const DeviceHandle& volume, const Guid& unique) {
    const auto record = storage::partition_info(*volume);
    return record && record->unique_guid == unique;
}

bool is_efi(const DeviceHandle& volume) {
    return has_type(volume, storage::gpt::EFI_SYSTEM);
}

std::optional<size_t> first_where(std::span<const DeviceHandle> volumes,
                                  base::FunctionRef<bool(const DeviceHandle&)> wanted) {
    const auto found = std::ranges::find_if(volumes, wanted);
    return found == volumes.end() ? std::nullopt : std::optional<size_t>{found - volumes.begin()};
}

// With the driver's reason, whose bytes from the disk the driver has made printable.
void log_unmountable(std::string_view what, const DeviceHandle& volume, FsError error, std::string_view why) {
    log::serial("fs: {}{} not mountable: {}{}{}\n", what, volume->name(), error, why.empty() ? "" : ": ", why);
}

bool mount_as_media(const DeviceHandle& volume) {
    std::string why;
    const auto mounted = mount_volume(volume, "/media/" + volume->name(), &why);
    if (!mounted)
        log_unmountable("", volume, mounted.error(), why);
    return mounted.has_value();
}

// A USB disk may take its time. `volume_added` mounts it when it comes.
void wait_for_root(const Guid& selector) {
    const auto has_arrived = [&] { return is_mount_point("/") || pick_root(storage::volumes(), selector); };
    log::serial("fs: waiting for the root partition\n");

    const uint64_t deadline = arch::x86_64::pit::uptime_ms() + ROOT_WAIT_MS;
    while (!has_arrived() && arch::x86_64::pit::uptime_ms() < deadline)
        sched::sleep_ms(ROOT_POLL_MS);
}

void mount_best_root(const Volumes& volumes, const std::optional<Guid>& selector) {
    std::optional<size_t> choice = pick_root(volumes, selector);
    if (!choice)
        choice = first_where(volumes, [](const DeviceHandle& volume) {
            return !volume->removable() && !is_efi(volume) && open_volume(volume);
        });
    if (!choice)
        return;

    std::string why;
    if (const auto mounted = mount_root(volumes[*choice], &why); !mounted)
        log_unmountable("", volumes[*choice], mounted.error(), why);
}

// Returns how many volumes went below /media.
size_t mount_everything() {
    const std::optional<Guid> selector = read_selector();
    if (selector && !pick_root(storage::volumes(), selector)) {
        *ROOT_SPEC.lock() = {.wanted = selector, .started = true};
        wait_for_root(*selector);
    }

    const auto spec = ROOT_SPEC.lock();
    *spec = {.started = true};

    const Volumes volumes = storage::volumes();
    if (!is_mount_point("/"))
        mount_best_root(volumes, selector);
    return std::ranges::count_if(volumes, [](const DeviceHandle& volume) {
        return !mount_of(volume->name()) && !is_efi(volume) && mount_as_media(volume);
    });
}

// Writes, reads, renames and removes a file. What a failure leaves behind is removed by the next boot. In /tmp any
// user could take the names first: a folder of that name with something in it would fail every later boot's test.
Result<bool> files_work() {
    const auto [FIRST, SECOND] = SELF_TEST_FILES;
    constexpr size_t SIZE = 3000;

    std::vector<uint8_t> data(SIZE);
    for (size_t index = 0; index < SIZE; ++index)
        data[index] = 7 * index + 3;

    (void)mkdir_as("/tmp", 0, 0, 0755);
    (void)mkdir_as("/var", 0, 0, 0755);
    (void)mkdir_as(SELF_TEST_FOLDER, 0, 0, 0700);
    (void)remove(FIRST);
    (void)remove(SECOND);

    TRY(write_all(FIRST, data));
    const bool intact = base::equal(TRY(read_all(FIRST)).span(), data) && TRY(stat(FIRST)).size == SIZE;
    TRY(rename(FIRST, SECOND));
    TRY(stat(SECOND));
    TRY(remove(SECOND));
    return intact && !TRY(if_found(stat(SECOND)));
}

} // namespace

std::optional<size_t> pick_root(std::span<const DeviceHandle> volumes, const std::optional<Guid>& selector) {
    if (selector)
        return first_where(volumes, [&](const DeviceHandle& volume) { return has_guid(volume, *selector); });

    const auto is_root = [](const DeviceHandle& volume) { return has_type(volume, storage::gpt::LINUX_ROOT); };
    const auto fixed =
        first_where(volumes, [&](const DeviceHandle& volume) { return is_root(volume) && !volume->removable(); });
    return fixed ? fixed : first_where(volumes, is_root);
}

Result<std::string> mount_root(const DeviceHandle& volume, std::string* why) {
    const std::string label = TRY(mount_volume(volume, "/", why));
    const auto root = storage::partition_info(*volume);
    if (!root)
        return label;

    const Volumes volumes = storage::volumes();
    for (const DeviceHandle& other : volumes) {
        const auto record = storage::partition_info(*other);
        if (record && record->disk == root->disk && is_efi(other) && mount_volume(other, "/boot"))
            break;
    }
    return label;
}

void volume_added(const DeviceHandle& volume) {
    const auto spec = ROOT_SPEC.lock();
    if (!spec->started || mount_of(volume->name()))
        return;

    if (spec->wanted && has_guid(volume, *spec->wanted)) {
        std::string why;
        if (const auto mounted = mount_root(volume, &why); !mounted)
            log_unmountable("root ", volume, mounted.error(), why);
        else
            spec->wanted.reset();
        return;
    }

    // While /boot is empty, an EFI partition is kept free for a root that may yet come on the same disk.
    if (!is_efi(volume) || is_mount_point("/boot"))
        mount_as_media(volume);
}

namespace {

// An eighth of the machine's memory is for the metadata that the volumes' caches keep beyond their own few blocks,
// so that large directories stay in memory: a folder of 128,000 files has 32 MiB of inodes on a volume of 4 KiB
// blocks, which a sixteenth of 512 MiB does not hold, so that each listing read them all from the disk again. None
// of it while less than a sixteenth is left beyond the kernel's reserve.
void share_memory_with_caches() {
    const uint64_t eighth = memory::pmm::usage().total_frames / 8;
    SHARED_CACHE.budget_bytes = eighth * memory::PAGE_SIZE;
    SHARED_CACHE.memory_is_short = [] { return !memory::pmm::can_spare(memory::pmm::usage().total_frames / 16); };
}

} // namespace

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    share_memory_with_caches();
    const size_t others = mount_everything();

    const std::vector<MountInfo> table = mounts();
    if (const auto root = std::ranges::find(table, "/", &MountInfo::point); root != table.end()) {
        TRY(kernel::initcall::self_test("fs", files_work().value_or(false)));
        detail.write("{} '{}' on {} at /", root->kind, root->label, root->device);
    } else {
        detail.write("no root file system");
    }

    if (others > 0)
        detail.write(" + {} more", others);
    return {};
}

} // namespace fs
