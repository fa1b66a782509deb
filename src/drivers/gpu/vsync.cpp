// The real registers and clock behind vsync_signals.h.
#include "drivers/gpu/vsync.h"

#include <algorithm>

#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "drivers/gpu/vsync_signals.h"
#include "drivers/pci.h"

namespace drivers::gpu::vsync {
namespace {

constexpr uint16_t INTEL = 0x8086;
constexpr uint8_t DISPLAY_CLASS = 0x03;
constexpr uint64_t INTEL_REGISTERS_SIZE = 0x80000;
constexpr uint16_t VGA_INPUT_STATUS = 0x3DA;

class Hardware final : public Signals {
public:
    void find_intel() {
        const auto devices = *pci::DEVICES.lock();
        const auto gpu = std::ranges::find_if(devices, [](const pci::Device& device) {
            return device.vendor_id == INTEL && device.class_ == DISPLAY_CLASS && device.bus == 0;
        });
        if (gpu == devices.end())
            return;

        if (const auto registers = gpu->map_bar(0, INTEL_REGISTERS_SIZE)) {
            intel_registers_ = *registers;
            intel_device_ = gpu->device_id;
        }
    }

    uint64_t now_ns() override { return arch::x86_64::tsc::now_ns(); }
    std::optional<uint16_t> intel_device() override { return intel_device_; }
    uint32_t read_intel(uint32_t offset) override { return intel_registers_.read(Register<uint32_t>{offset}); }
    uint8_t read_vga_status() override { return arch::x86_64::port::inb(VGA_INPUT_STATUS); }

private:
    std::optional<uint16_t> intel_device_;
    Window intel_registers_;
};

constinit Hardware HARDWARE;

} // namespace

void init(uint32_t display_height, bool emulated) {
    if (emulated)
        return;

    HARDWARE.find_intel();
    choose_source(HARDWARE, display_height);
}

void wait() {
    wait_for_blank(HARDWARE);
}

} // namespace drivers::gpu::vsync
