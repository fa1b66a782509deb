#include "drivers/usb/probe.h"

#include "base/text.h"
#include "drivers/pci.h"
#include "drivers/usb/ehci/controller.h"
#include "drivers/usb/ohci/controller.h"
#include "drivers/usb/uhci/controller.h"
#include "drivers/usb/xhci/controller.h"

namespace drivers::usb {
namespace {

constexpr uint8_t SERIAL_BUS_CLASS = 0x0C;
constexpr uint8_t USB_SUBCLASS = 0x03;

using Started = base::Result<std::unique_ptr<host::Controller>>;

// A function's configuration space, for 32-bit accesses.
class ConfigurationSpace final : public Bus {
public:
    explicit ConfigurationSpace(const pci::Device& device) : device_(device) {}

    uint64_t read(uint64_t address, size_t) override { return device_.read(address); }
    void write(uint64_t address, size_t, uint64_t value) override { device_.write(address, value); }

private:
    const pci::Device& device_;
};

base::Result<Window> map_page(const pci::Device& device) {
    if (!device.is_endpoint() || device.bar_is_io(0))
        return std::unexpected("no MMIO BAR");
    return TRY_OR(device.map_bar(0, 4 * base::KIB), "BAR mapping failed");
}

Started start_xhci(const pci::Device& device) {
    if (!device.is_endpoint())
        return std::unexpected("no BAR0");
    const Window registers = TRY_OR(device.map_bar(0, xhci::REGISTERS_LENGTH), "cannot map registers");
    return xhci::Controller::create(registers, device.irq_line);
}

Started start_ehci(const pci::Device& device) {
    ConfigurationSpace configuration{device};
    return ehci::Controller::create(TRY(map_page(device)), Window{configuration});
}

Started start_uhci(const pci::Device& device) {
    constexpr unsigned BAR = 4;
    constexpr uint16_t BASE_MASK = 0xFFE0;
    if (!device.bar_is_io(BAR))
        return std::unexpected("no I/O BAR");

    const uint16_t io_base = device.bar(BAR).value_or(0) & BASE_MASK;
    ConfigurationSpace configuration{device};
    return uhci::Controller::create(Window::ports(io_base), Window{configuration}, io_base);
}

Started start_ohci(const pci::Device& device) {
    return ohci::Controller::create(TRY(map_page(device)));
}

struct Driver {
    host::Kind kind;
    uint8_t prog_if;
    Started (*start)(const pci::Device&);
};

// EHCI comes before its companions, because it is the one that hands them their devices.
constexpr Driver DRIVERS[] = {
    {host::Kind::Xhci, 0x30, start_xhci},
    {host::Kind::Ehci, 0x20, start_ehci},
    {host::Kind::Uhci, 0x00, start_uhci},
    {host::Kind::Ohci, 0x10, start_ohci},
};

void start(const Driver& driver, const pci::Device& device, void (*on_irq)()) {
    const std::string function = base::format("{}", device);
    const std::string ids = base::format("{:04x}:{:04x}", device.vendor_id, device.device_id);
    const host::Controller* const started = host::start(driver.kind, function, ids, [&] {
        device.enable();
        return driver.start(device);
    });
    if (started && driver.kind == host::Kind::Xhci)
        device.enable_interrupt(on_irq); // it works without, only slower
}

} // namespace

void probe(void (*on_irq)()) {
    const std::vector<pci::Device> found = pci::find_all(SERIAL_BUS_CLASS, USB_SUBCLASS);
    for (const Driver& driver : DRIVERS) {
        for (const pci::Device& device : found) {
            if (device.prog_if == driver.prog_if)
                start(driver, device, on_irq);
        }
    }
}

} // namespace drivers::usb
