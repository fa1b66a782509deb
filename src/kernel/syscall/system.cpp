// Machine calls, and the storage listing that the installer reads.
#include "kernel/syscall/system.h"

#include <algorithm>

#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "boot/boot.h"
#include "drivers/rtc.h"
#include "fs/mount_table.h"
#include "gfx/display.h"
#include "gui/compositor.h"
#include "kernel/random.h"
#include "kernel/rescue/rescue.h"
#include "kernel/shell/shell.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"
#include "log/log.h"
#include "memory/pmm.h"
#include "storage/partition_format.h"
#include "storage/registry.h"

namespace kernel::syscall {
namespace {

constexpr uint64_t STANDARD_OUTPUT = 1;

// Models and labels come from the disk, and must be able neither to split a field nor to forge a line.
std::string as_field(std::string_view text) {
    std::string field;
    for (const char32_t character : base::utf8::chars(text))
        base::utf8::append(field, character < ' ' || base::unicode::is_whitespace(character) ? U'_' : character);
    return field.empty() ? "-" : field;
}

std::string_view kind_of(const storage::PartitionRecord& partition) {
    if (partition.type_guid == storage::gpt::EFI_SYSTEM)
        return "efi";
    return partition.type_guid == storage::gpt::LINUX_ROOT ? "linux-root" : "gpt";
}

void list_partitions(std::string& listing, const storage::BlockDevice& disk) {
    const auto volumes = *storage::VOLUMES.lock();
    for (const storage::DeviceHandle& volume : volumes) {
        if (volume->placement().disk != disk.placement().disk || volume->name() == disk.name())
            continue;

        const auto gpt = storage::partition_info(*volume);
        base::append(listing, "part {} {} {} {} {}\n", volume->name(), disk.name(), volume->sectors(),
                     as_field(gpt ? kind_of(*gpt) : volume->model()), gpt ? storage::guid_text(gpt->unique_guid) : "-");
    }
}

std::string storage_listing() {
    std::string listing;
    const auto disks = *storage::DISKS.lock();
    for (const storage::DeviceHandle& disk : disks)
        base::append(listing, "disk {} {} {:d} {}\n", disk->name(), disk->sectors(), disk->removable(),
                     as_field(disk->model()));
    for (const storage::DeviceHandle& disk : disks)
        list_partitions(listing, *disk);
    for (const fs::MountInfo& mount : fs::mounts())
        base::append(listing, "mount {} {} {} {}\n", as_field(mount.point), mount.device, mount.kind,
                     as_field(mount.label));
    return listing;
}

} // namespace

SysResult sys_uptime() {
    return arch::x86_64::pit::uptime_ms();
}

SysResult sys_now_ns() {
    return arch::x86_64::tsc::now_ns();
}

SysResult sys_time() {
    const auto now = drivers::rtc::now();
    return now ? std::max<int64_t>(now->to_unix(), 0) : 0;
}

SysResult sys_sysinfo(UserOut<abi::SysInfo> out) {
    const auto [total_frames, free_frames] = memory::pmm::usage();
    const auto screen = gfx::display::size().value_or(gfx::display::Size{});
    return out.write({
        .total_memory = total_frames * memory::PAGE_SIZE,
        .free_memory = free_frames * memory::PAGE_SIZE,
        .screen_width = static_cast<uint32_t>(screen.width),
        .screen_height = static_cast<uint32_t>(screen.height),
    });
}

SysResult sys_info(abi::InfoSelector selector, UserBuffer text) {
    switch (selector) {
    case abi::InfoSelector::CommandLine: return text.offer(boot::cmdline());
    case abi::InfoSelector::Storage: return text.offer(storage_listing());
    case abi::InfoSelector::Desktop: return text.offer(TRY_OR(gui::query(), Errno::NoDevice));
    case abi::InfoSelector::Hardware: return text.offer(rescue::hardware_report().to_string());
    default: return std::unexpected(Errno::Invalid);
    }
}

SysResult sys_random(UserBuffer buffer) {
    if (buffer.length > abi::MAX_RANDOM_BYTES)
        return std::unexpected(Errno::Invalid);

    std::vector<uint8_t> bytes(buffer.length);
    random::fill(bytes);
    return buffer.write(bytes);
}

// A program's line begins with its user and its name, so that none passes for a line of the kernel's own (a "sudo:"
// line, say) and a reader sees whose it is. A line that begins with the program's name, as status lines do, does not
// name it twice. Only the process's own thread changes its name, so reading it here needs no lock. A longer line is
// refused whole, as a command is: logged cut, it would say less than the program said and still succeed.
SysResult sys_log(UserText text) {
    const std::string read = TRY(text.read_bytes(abi::MAX_LOG_BYTES, Errno::TooBig));
    const std::string_view line = base::trim_end(read, "\r\n");
    const std::string& program = current().name;
    const std::string_view own = base::strip_prefix(line, program + ": ").value_or(line);
    log::program_line(current().uid, base::format("user {}: {}: {}", users::name_of(current().uid),
                                                  base::printable(program), base::printable(own)));
    return 0;
}

// A longer command is refused whole: run cut, it could name another path or do less than was asked and still succeed.
SysResult sys_kcmd(UserText text) {
    const std::string line = TRY(text.read(abi::MAX_COMMAND_BYTES, Errno::TooBig));

    if (!shell::run_for_process(base::trim(line), TRY(descriptor_of(STANDARD_OUTPUT))))
        return std::unexpected(Errno::NotFound);
    return 0;
}

} // namespace kernel::syscall
