// The boot log and the summary of the hardware.
#include "arch/x86_64/cpuinfo.h"
#include "base/number.h"
#include "base/text.h"
#include "drivers/audio/audio.h"
#include "drivers/gpu/gpu.h"
#include "drivers/pci.h"
#include "drivers/power/power.h"
#include "fs/path.h"
#include "fs/permissions.h"
#include "gfx/display.h"
#include "kernel/rescue/rescue.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "kernel/syscall/caller.h"
#include "log/boot_log_file.h"
#include "log/log.h"
#include "memory/pmm.h"
#include "storage/registry.h"

namespace kernel::rescue {
namespace {

constexpr size_t DEFAULT_LOG_LINES = 40;

void save_log(std::string_view name) {
    const std::string path = fs::join("/", name);
    const auto write = [](fs::vfs::File file) { return file.write_all(log::boot_log()); };
    if (const auto written = fs::open_as(syscall::caller_uid(), path, fs::vfs::REPLACE).and_then(write))
        log::print("günlük kaydedildi: {}\n", path);
    else
        log::print("dmesg: {} yazılamadı: {}\n", path, written.error());
}

// Lines hold what devices, disks and programs said, which must not steer the terminal that shows them.
void print_log(size_t count) {
    const std::vector<uint8_t> log = log::boot_log();
    const auto lines = base::lines(base::as_text(log));
    for (const std::string_view line : std::span{lines}.last(std::min(count, lines.size())))
        log::print("{}\n", base::printable(line));
}

std::string describe_threads() {
    const size_t online = sched::online_cpus().value_or(1);
    const size_t efficient = sched::efficiency_cpus().value_or(0);
    if (efficient == 0)
        return base::format("{} threads", online);
    return base::format("{} threads ({} P + {} E)", online, online - efficient, efficient);
}

} // namespace

void cmd_dmesg(std::string_view arguments) {
    const auto words = base::words(arguments);
    if (words.empty())
        print_log(DEFAULT_LOG_LINES);
    else if (words[0] == "save")
        save_log(words.size() > 1 ? words[1] : log::BOOT_LOG_FILE);
    else if (const auto lines = base::parse<size_t>(words[0]); lines && words.size() == 1)
        print_log(*lines);
    else
        shell::print_usage("dmesg");
}

base::Styled hardware_report() {
    base::Styled report;
    report.append("CPU:      {}\n", arch::x86_64::cpuinfo::read().brand);
    report.append("          {}\n", describe_threads());
    report.append("Memory:   {} MiB\n", memory::pmm::usage().total_frames / memory::pmm::FRAMES_PER_MIB);

    const drivers::gpu::Adapter adapter = *drivers::gpu::ADAPTER.lock();
    if (const auto size = gfx::display::size())
        report.append("Display:  {}x{} ({})\n", size->width, size->height, adapter);
    if (drivers::power::has_backlight())
        report.append("Backlight: {}%\n", drivers::power::BRIGHTNESS.load());
    report.append("Audio:    {}\n", drivers::audio::has_output() ? "HD Audio" : "PC speaker");

    report.append("PCI:\n");
    const auto devices = *drivers::pci::DEVICES.lock();
    for (const drivers::pci::Device& device : devices)
        report.append("  {}\n", device.describe());

    report.append("Storage:\n");
    for (const storage::DeviceHandle& disk : storage::disks())
        report.append("  {}\n", storage::describe(*disk));
    return report;
}

void cmd_hwinfo(std::string_view) {
    log::print("{}", hardware_report());
}

} // namespace kernel::rescue
