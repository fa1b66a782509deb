// The UEFI boot loader: reads the settings, offers the menu and starts the chosen kernel.
#include "loader/boot_disk.h"
#include "loader/handover.h"
#include "loader/menu.h"
#include "loader/settings.h"
#include "loader/video.h"

namespace loader {
namespace {

constinit CommandLine CMDLINE;

// Returns only when the kernel cannot be started.
Failure start(const menu::Entry& entry, const Settings& settings) {
    KernelImage kernel;
    if (const Failure failure = kernel.load(entry.kernel))
        return failure;

    CMDLINE << settings.cmdline;
    if (entry.flag)
        CMDLINE.word() << entry.flag;
    name_root_partition(CMDLINE);
    const abi::boot::Framebuffer screen = set_up_video(settings.resolution, CMDLINE);
    hand_over(kernel, CMDLINE, screen);
}

} // namespace

extern "C" [[noreturn]] void efi_main(uefi::Handle image, uefi::SystemTable* system) {
    firmware::IMAGE = image;
    firmware::SYSTEM = system;

    // The firmware would otherwise restart a machine that waits in the menu for five minutes.
    firmware::services().set_watchdog_timer(0, 0, 0, nullptr);

    const Settings settings = read_settings();
    for (const menu::Entry* entry = &menu::choose_within(settings.timeout_seconds);;)
        entry = &menu::choose_after(*entry, start(*entry, settings));
}

} // namespace loader
