#include "drivers/pci.h"
#include "drivers/rtl8169/rtl8169.h"
#include "drivers/wait.h"
#include "kernel/random.h"

namespace drivers::rtl8169 {
namespace {

constexpr pci::Model MODELS[] = {
    {0x10EC, 0x8168, "Realtek RTL8111/8168"}, {0x10EC, 0x8161, "Realtek RTL8111/8168"},
    {0x10EC, 0x8169, "Realtek RTL8169"},      {0x10EC, 0x8167, "Realtek RTL8169SC"},
    {0x10EC, 0x8136, "Realtek RTL8101/8102"}, {0x1186, 0x4300, "D-Link DGE-528T"},
    {0x1186, 0x4302, "D-Link DGE-530T"},      {0x16EC, 0x0116, "USRobotics 997902"},
};

// In the power-management and the PCI Express capability. The two lowest bits of each are 0 for full power.
constexpr uint8_t POWER_STATE = 0x04;
constexpr uint8_t LINK_CONTROL = 0x10;
constexpr uint32_t SAVING_POWER = 0b11;
constexpr uint64_t WAKE_UP_MS = 10;

// Says whether the device was saving power that way.
bool stop_saving_power(const pci::Device& device, uint8_t capability, uint8_t field) {
    for (const uint8_t offset : device.capabilities(capability)) {
        if (const uint32_t value = device.read(offset + field); value & SAVING_POWER) {
            device.write(offset + field, value & ~SAVING_POWER);
            return true;
        }
    }
    return false;
}

// The PCI chips have their memory window in BAR 1, the PCI Express ones in BAR 2.
base::Result<Window> map_registers(const pci::Device& device) {
    for (const unsigned bar : {1, 2}) {
        if (device.bar(bar).value_or(0) != 0 && !device.bar_is_io(bar))
            return device.map_bar(bar, REGISTER_BYTES);
    }
    return std::unexpected("no memory BAR");
}

} // namespace

std::unique_ptr<nic::Nic> probe() {
    const auto found = pci::find_among(MODELS);
    if (!found)
        return nullptr;

    const auto& [device, model] = *found;
    if (stop_saving_power(device, pci::POWER_MANAGEMENT, POWER_STATE))
        delay_ms(WAKE_UP_MS);
    stop_saving_power(device, pci::EXPRESS, LINK_CONTROL);
    device.enable();

    const auto regs = map_registers(device);
    if (!regs)
        return nullptr;

    auto card = Rtl8169::create(*regs, model, device.irq_line, kernel::random::next<uint32_t>);
    if (card && device.enable_interrupt(on_irq))
        card->unmask_interrupts();
    return card;
}

} // namespace drivers::rtl8169
