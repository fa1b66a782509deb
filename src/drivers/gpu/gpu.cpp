#include "drivers/gpu/gpu.h"

#include <algorithm>
#include <array>

#include "arch/x86_64/cpuinfo.h"
#include "boot/boot.h"
#include "drivers/gpu/bga.h"
#include "drivers/gpu/virtio_gpu.h"
#include "drivers/gpu/vsync.h"
#include "fs/vfs.h"
#include "gfx/display.h"
#include "gui/wake.h"
#include "log/log.h"

namespace drivers::gpu {

constinit sync::SpinLock<Adapter> ADAPTER{Adapter::Firmware};

namespace {

constexpr auto SETTABLE_MODES = std::to_array<Mode>({{640, 480},
                                                     {800, 600},
                                                     {1024, 768},
                                                     {1280, 720},
                                                     {1280, 800},
                                                     {1280, 1024},
                                                     {1366, 768},
                                                     {1440, 900},
                                                     {1600, 900},
                                                     {1680, 1050},
                                                     {1920, 1080},
                                                     {1920, 1200},
                                                     {2560, 1440}});
constexpr Mode SMALLEST{320, 200};
constexpr Mode LARGEST{4096, 2160};
constexpr Mode DEFAULT{2560, 1440};
constexpr Mode DEFAULT_WHEN_EMULATED{1920, 1080};

// The boot loader sets the mode that it finds here.
constexpr std::string_view DISPLAY_CONF = "/boot/boot/display.conf";

Adapter adapter() {
    return *ADAPTER.lock();
}

std::optional<Mode> current_mode() {
    const auto [width, height] = TRY(gfx::display::size());
    return Mode{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

base::Result<> save_for_next_boot(Mode mode) {
    if (!std::ranges::contains(firmware_modes(), mode))
        return std::unexpected("the firmware framebuffer cannot change modes");
    if (!fs::write_all(DISPLAY_CONF, base::as_bytes(base::format("{}\n", mode))))
        return std::unexpected("cannot write /boot/boot/display.conf");

    log::serial("gpu: {} saved, applies after restart\n", mode);
    return std::unexpected(APPLIES_AFTER_RESTART);
}

Adapter start_adapter(Mode current, Mode wanted) {
    if (virtio_gpu::detect()) {
        const auto started = virtio_gpu::init(wanted).or_else([&](auto) { return virtio_gpu::init(current); });
        if (started)
            return Adapter::VirtioGpu;
        log::serial("gpu: virtio-gpu init failed: {}\n", started.error());
        return Adapter::Firmware;
    }

    const auto device = bga::detect();
    if (!device)
        return Adapter::Firmware;

    if (current != wanted) {
        if (const auto switched = bga::set_mode(*device, wanted); !switched)
            log::serial("gpu: cannot switch to {}: {}\n", wanted, switched.error());
    }
    return Adapter::Bga;
}

} // namespace

std::string_view to_string(Adapter adapter) {
    constexpr std::array<std::string_view, 3> NAMES{"Firmware", "Bga", "VirtioGpu"};
    return NAMES[std::to_underlying(adapter)];
}

std::string describe() {
    const Mode mode = current_mode().value_or(Mode{});
    if (adapter() == Adapter::VirtioGpu)
        return base::format("virtio-gpu {} (2D, hardware cursor)", mode);
    if (adapter() == Adapter::Bga)
        return base::format("Bochs/QEMU VGA {} (mode setting)", mode);
    if (const auto listed = firmware_modes(); !listed.empty())
        return base::format("UEFI GOP {} ({} kip)", mode, listed.size());
    return base::format("firmware framebuffer {} (GOP/VBE, fixed mode)", mode);
}

std::vector<Mode> modes() {
    if (adapter() != Adapter::Firmware)
        return {SETTABLE_MODES.begin(), SETTABLE_MODES.end()};

    std::vector<Mode> listed = firmware_modes();
    if (const auto current = current_mode(); listed.empty() && current)
        listed.push_back(*current);
    return listed;
}

std::vector<Mode> firmware_modes() {
    return parse_modes(boot::value_of("gop=").value_or(""));
}

std::optional<Mode> native_mode() {
    return boot::value_of("native=").and_then(parse_mode);
}

base::Result<> set_mode(uint32_t width, uint32_t height) {
    if (gui::RUNNING && adapter() != Adapter::Firmware)
        return std::unexpected("close the desktop first");
    return set_mode_live(width, height);
}

bool is_supported(Mode mode) {
    return mode.width >= SMALLEST.width && mode.width <= LARGEST.width && mode.height >= SMALLEST.height &&
           mode.height <= LARGEST.height;
}

base::Result<> set_mode_live(uint32_t width, uint32_t height) {
    const Mode mode{width, height};
    if (!is_supported(mode))
        return std::unexpected("unsupported resolution");

    switch (adapter()) {
    case Adapter::VirtioGpu: return virtio_gpu::set_mode(mode);
    case Adapter::Bga: return bga::set_mode(TRY_OR(bga::detect(), "adapter vanished"), mode);
    case Adapter::Firmware: return save_for_next_boot(mode);
    }
    std::unreachable();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const auto current = current_mode();
    if (!current) {
        detail.write("no display");
        return {};
    }

    const bool emulated = arch::x86_64::cpuinfo::emulated();
    const Adapter started = start_adapter(*current, emulated ? DEFAULT_WHEN_EMULATED : DEFAULT);
    *ADAPTER.lock() = started;
    if (started == Adapter::Firmware)
        vsync::init(current->height, emulated);

    const std::string description = describe();
    log::serial("gpu: {}\n", description);
    detail.write("{}", description);
    return {};
}

} // namespace drivers::gpu
