// The commands about disks, mounts and the checkers of ext2, FAT32 and exFAT.
#include <algorithm>

#include "base/math.h"
#include "base/text.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "kernel/syscall/caller.h"
#include "log/log.h"
#include "storage/registry.h"

namespace kernel::shell {
namespace {

using base::MIB;

void print_device(const storage::BlockDevice& device, std::string_view remarks) {
    log::print("  {}{}\n", storage::describe(device), remarks);
}

std::string remarks_on(const storage::BlockDevice& volume) {
    std::string remarks;
    if (const auto point = fs::mount_of(volume.name()))
        base::append(remarks, " on {}", *point);
    if (const auto partition = storage::partition_info(volume))
        base::append(remarks, "  PARTUUID={}", storage::guid_text(partition->unique_guid));
    return remarks;
}

// The findings are printed once the volume is unlocked, since the output may be a file on it.
fs::CheckResult check_volume(const fs::Volume& volume, bool repair) {
    base::Buffer<char> findings;
    // A finding quotes names from the volume; escaped before the lines are cut apart, a name makes no line of its own.
    const auto note = [&](std::string_view finding) {
        std::ignore = findings.append(base::format("  {}\n", base::printable(finding)));
    };
    const auto report = volume.lock()->check(note, repair);

    for (std::string_view rest{findings.span()}; const auto cut = base::split_once(rest, "\n"); rest = cut->second)
        log::print("{}\n", cut->first);
    return report;
}

bool has_clusters(const fs::Volume& volume) {
    return volume.kind() == "fat32" || volume.kind() == "exfat";
}

void print_verdict(const fs::CheckReport& report, std::string_view target, bool repair, bool clusters) {
    if (clusters)
        log::print("fsck: {} dizin, {} dosya; boş {} küme\n", report.directories, report.files, report.free_blocks);
    else
        log::print("fsck: {} dizin, {} dosya, {} inode; boş {} blok / {} inode\n", report.directories, report.files,
                   report.inodes, report.free_blocks, report.free_inodes);

    if (report.clean())
        log::print("fsck: temiz\n");
    else if (repair && report.unrepaired != 0)
        log::print("fsck: {} sorun bulundu; {} sorun onarılamayacağından hiçbir şey yazılmadı\n", report.findings(),
                   report.unrepaired);
    else if (repair)
        log::print("fsck: {} sorun bulundu, {} düzeltme yapıldı\n", report.findings(), report.fixes);
    else
        log::print("fsck: sorunlar var; onarmak için: sudo fsck -y {}\n", target);
}

} // namespace

void cmd_df(std::string_view) {
    static constexpr std::string_view ROW = "  {:<16} {:<12} {:>9} {:>9} {:>9}\n";

    log::print(ROW, "mount", "device", "MiB", "used", "free");
    for (const fs::MountInfo& mount : fs::mounts()) {
        if (const auto capacity = fs::capacity_of(mount.point)) {
            const auto [total, free] = *capacity;
            log::print(ROW, mount.point, mount.device, total / MIB, (total - free) / MIB, free / MIB);
        }
    }
}

void cmd_disks(std::string_view) {
    for (const storage::DeviceHandle& disk : storage::disks())
        print_device(*disk, disk->removable() ? " (removable)" : "");
    for (const storage::DeviceHandle& volume : storage::volumes())
        print_device(*volume, remarks_on(*volume));
}

void cmd_mount(std::string_view) {
    for (const fs::MountInfo& mount : fs::mounts())
        log::print("  {:<16} {:<12} {:<6} '{}'\n", base::printable(mount.point), mount.device, mount.kind,
                   base::printable(mount.label));
}

void cmd_umount(std::string_view name) {
    const std::string point = fs::walked_path(fs::join("/", name)).value_or(fs::join("/", name));
    // Whether a path is a mount point is for everybody to see (mount lists them), and is said before rights are.
    if (!std::ranges::contains(fs::mounts(), point, &fs::MountInfo::point)) {
        log::print("umount: {}: bağlama noktası değil (bağlı olanlar: mount)\n", point);
        return print_usage("umount");
    }
    if (!fs::may_unmount(syscall::caller_uid(), point))
        return refuse(point);

    if (const auto unmounted = fs::unmount(point))
        log::print("umount: {} unmounted\n", point);
    else
        log::print("umount: {}: {}\n", point, unmounted.error());
}

void cmd_fsck(std::string_view arguments) {
    const auto words = base::words(arguments);
    const auto is_option = [](std::string_view word) { return word.starts_with('-'); };
    const auto options = std::ranges::count_if(words, is_option);
    if (std::ranges::any_of(words, [&](std::string_view word) { return is_option(word) && word != "-y"; }) ||
        options > 1 || words.size() - options > 1)
        return print_usage("fsck");
    const bool repair = options == 1;
    if (repair && !require_administrator())
        return;

    // Any path lies on some volume, so a mistyped one would check the volume under it and seem to have found it.
    const auto named = std::ranges::find_if_not(words, is_option);
    const std::string target =
        named != words.end() ? fs::walked_path(fs::join("/", *named)).value_or(std::string{*named}) : "/";
    if (!std::ranges::contains(fs::mounts(), target, &fs::MountInfo::point)) {
        log::print("fsck: {}: bağlama noktası değil (bağlı olanlar: mount)\n", target);
        return print_usage("fsck");
    }
    const auto resolved = fs::resolve(target);
    if (!resolved)
        return log::print("fsck: {}: {}\n", target, resolved.error());
    const bool clusters = has_clusters(resolved->volume);
    if (!resolved->volume.is_ext2() && !clusters)
        return log::print("fsck: {} ext2, FAT32 ya da exFAT değil\n", target);

    log::print("fsck: {} denetleniyor{}\n", target, repair ? " (onarım açık)" : "");
    if (const auto report = check_volume(resolved->volume, repair))
        print_verdict(*report, target, repair, clusters);
    else
        log::print("fsck: {}\n", report.error());
}

} // namespace kernel::shell
