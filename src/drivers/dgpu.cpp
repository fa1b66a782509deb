#include "drivers/dgpu.h"

#include "arch/x86_64/cpuinfo.h"
#include "boot/boot.h"
#include "drivers/dgpu_power.h"
#include "drivers/pci.h"
#include "memory/layout.h"

namespace drivers::dgpu {
namespace {

uint64_t physical_address(const boot::Framebuffer& framebuffer) {
    return framebuffer.address - (framebuffer.address >= memory::HHDM_OFFSET ? memory::HHDM_OFFSET : 0);
}

} // namespace

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const auto devices = *pci::DEVICES.lock();
    if (boot::has_flag("nodgpu"))
        detail.write("skipped (nodgpu)");
    else if (arch::x86_64::cpuinfo::emulated())
        detail.write("skipped (emulated)");
    else if (const size_t count = power_down_unused(devices, boot::FRAMEBUFFER.transform(physical_address)))
        detail.write("{} discrete GPU(s) put to D3", count);
    else
        detail.write("nothing to do");
    return {};
}

} // namespace drivers::dgpu
