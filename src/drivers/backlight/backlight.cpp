// Finds the GPU. There is no lock: `REGS` is written before `KIND` tells other threads of it, and each change of the
// brightness is a single register write.
#include "drivers/backlight/backlight.h"

#include <algorithm>

#include "arch/x86_64/cpuinfo.h"
#include "base/math.h"
#include "drivers/pci.h"
#include "log/log.h"

namespace drivers::backlight {
namespace {

constexpr uint16_t INTEL = 0x8086;
constexpr uint8_t DISPLAY_CLASS = 0x03;
constexpr uint64_t WINDOW_SIZE = base::MIB;

constinit Window REGS;

Pwm pwm() {
    const Layout layout = KIND;
    return {layout == Layout::None ? Window{} : REGS, layout};
}

bool is_integrated_gpu(const pci::Device& device) {
    return device.vendor_id == INTEL && device.class_ == DISPLAY_CLASS && device.bus == 0;
}

} // namespace

constinit std::atomic<Layout> KIND{Layout::None};

std::optional<std::string_view> probe() {
    if (arch::x86_64::cpuinfo::emulated())
        return std::nullopt;

    const auto devices = *pci::DEVICES.lock();
    const auto gpu = std::ranges::find_if(devices, is_integrated_gpu);
    if (gpu == devices.end() || gpu->bar_is_io(0))
        return std::nullopt;
    const auto window = gpu->map_bar(0, WINDOW_SIZE);
    if (!window)
        return std::nullopt;

    REGS = *window;
    const Layout layout = detect_layout(REGS);
    if (layout == Layout::None)
        return std::nullopt;

    KIND = layout;
    log::serial("backlight: Intel {:04x} PCH PWM ({}), {}%\n", gpu->device_id, layout, get().value_or(0));
    return "Intel PWM";
}

std::optional<uint32_t> get() {
    return pwm().get();
}

bool set(uint32_t percent) {
    return pwm().set(percent);
}

} // namespace drivers::backlight
