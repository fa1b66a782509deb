#include "drivers/e1000/e1000.h"
#include "drivers/pci.h"

namespace drivers::e1000 {
namespace {

constexpr uint16_t INTEL = 0x8086;
constexpr unsigned REGISTER_BAR = 0;

constexpr pci::Model MODELS[] = {
    {INTEL, 0x100E, "Intel 82540EM"}, {INTEL, 0x1004, "Intel 82543GC"}, {INTEL, 0x100F, "Intel 82545EM"},
    {INTEL, 0x10F5, "Intel 82567LM"}, {INTEL, 0x105E, "Intel 82571EB"}, {INTEL, 0x107D, "Intel 82572EI"},
    {INTEL, 0x10B9, "Intel 82572EI"}, {INTEL, 0x10D3, "Intel 82574L"},  {INTEL, 0x1502, "Intel 82579LM"},
    {INTEL, 0x1503, "Intel 82579V"},  {INTEL, 0x150C, "Intel 82583V"},  {INTEL, 0x153A, "Intel I217-LM"},
    {INTEL, 0x153B, "Intel I217-V"},  {INTEL, 0x155A, "Intel I218-LM"}, {INTEL, 0x15A0, "Intel I218-LM"},
    {INTEL, 0x1559, "Intel I218-V"},  {INTEL, 0x15A1, "Intel I218-V"},  {INTEL, 0x0D4C, "Intel I219-LM"},
    {INTEL, 0x0D4E, "Intel I219-LM"}, {INTEL, 0x156F, "Intel I219-LM"}, {INTEL, 0x15B7, "Intel I219-LM"},
    {INTEL, 0x15BB, "Intel I219-LM"}, {INTEL, 0x15D7, "Intel I219-LM"}, {INTEL, 0x15E3, "Intel I219-LM"},
    {INTEL, 0x0D4D, "Intel I219-V"},  {INTEL, 0x0D4F, "Intel I219-V"},  {INTEL, 0x1570, "Intel I219-V"},
    {INTEL, 0x15B8, "Intel I219-V"},  {INTEL, 0x15BC, "Intel I219-V"},  {INTEL, 0x15D6, "Intel I219-V"},
    {INTEL, 0x15D8, "Intel I219-V"},
};

} // namespace

std::unique_ptr<nic::Nic> probe() {
    const auto found = pci::find_among(MODELS);
    if (!found)
        return nullptr;

    const auto& [device, model] = *found;
    device.enable();
    const auto regs = device.map_bar(REGISTER_BAR, REGISTER_BYTES);
    if (!regs || device.bar_is_io(REGISTER_BAR))
        return nullptr;

    auto card = E1000::create(*regs, model, device.irq_line);
    if (card && device.enable_interrupt(on_irq))
        card->unmask_interrupts();
    return card;
}

} // namespace drivers::e1000
