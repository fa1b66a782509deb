#include "drivers/usb/ehci/controller.h"

#include "drivers/wait.h"
#include "log/log.h"

namespace drivers::usb::ehci {
namespace {

constexpr uint64_t HANDOVER_TIMEOUT_MS = 1000;
constexpr uint64_t HALT_TIMEOUT_MS = 50;
constexpr uint64_t RESET_TIMEOUT_MS = 250;
constexpr uint64_t ROUTING_SETTLE_MS = 5;
constexpr uint64_t POWER_SETTLE_MS = 20;
constexpr uint64_t PORT_RESET_MS = 50;
constexpr uint64_t PORT_RESET_END_TIMEOUT_MS = 100;
constexpr uint64_t RESET_RECOVERY_MS = 10;
constexpr uint64_t DOORBELL_TIMEOUT_MS = 1000;
constexpr uint64_t TWO_FRAMES_MS = 2;

// Places in the page of list heads.
constexpr size_t ASYNC_HEAD = 0;
constexpr size_t PERIODIC_ANCHOR = sizeof(Qh);

Window operational(Window registers) {
    return registers.from(registers.read(CAPLENGTH));
}

void take_from_firmware(Window registers, Window pci_configuration) {
    constexpr uint32_t END_OF_PCI_HEADER = 0x40;
    const uint32_t offset = base::bits(registers.read(HCCPARAMS), 8, 8);
    const Window legacy = pci_configuration.from(offset);
    if (offset < END_OF_PCI_HEADER || base::bits(legacy.read(USBLEGSUP), 0, 8) != LEGACY_SUPPORT)
        return;

    // Firmware that does not answer is overruled by the reset.
    legacy.set(USBLEGSUP, OS_OWNED);
    std::ignore = wait_until(HANDOVER_TIMEOUT_MS, [&] { return !(legacy.read(USBLEGSUP) & BIOS_OWNED); });
    legacy.write(USBLEGCTLSTS, 0);
}

base::Result<> reset(Window ops) {
    ops.clear(USBCMD, RUN);
    std::ignore = wait_until(HALT_TIMEOUT_MS, [&] { return ops.read(USBSTS) & CONTROLLER_HALTED; });

    ops.write(USBCMD, RESET);
    if (!wait_until(RESET_TIMEOUT_MS, [&] { return !(ops.read(USBCMD) & RESET); }))
        return std::unexpected("controller reset timed out");
    return {};
}

void make_list_head(volatile Qh& head, uint32_t link, uint32_t characteristics) {
    head.link = link;
    head.characteristics = characteristics;
    head.capabilities = ONE_PER_MICROFRAME;
    head.overlay.next = TERMINATE;
    head.overlay.alternate = TERMINATE;
}

} // namespace

Controller::Controller(Window registers, Dma frame_list, Dma heads)
    : polled::Controller(host::Kind::Ehci, base::bits(registers.read(HCSPARAMS), 0, 4)), capabilities_(registers),
      ops_(operational(registers)), frame_list_(std::move(frame_list)), heads_(std::move(heads)),
      async_(heads_.at<volatile Qh>(ASYNC_HEAD).link), periodic_(heads_.at<volatile Qh>(PERIODIC_ANCHOR).link) {}

base::Result<std::unique_ptr<Controller>> Controller::create(Window registers, Window pci_configuration) {
    take_from_firmware(registers, pci_configuration);
    TRY(reset(operational(registers)));

    Dma frame_list = TRY_OR(Dma::alloc(1), "out of memory");
    Dma heads = TRY_OR(Dma::alloc(1), "out of memory");
    std::unique_ptr<Controller> controller{new Controller{registers, std::move(frame_list), std::move(heads)}};
    controller->run();
    return controller;
}

void Controller::run() {
    const uint32_t async_head = heads_.phys() + ASYNC_HEAD;
    const uint32_t periodic_anchor = heads_.phys() + PERIODIC_ANCHOR;
    make_list_head(heads_.at<volatile Qh>(ASYNC_HEAD), async_head | TO_QUEUE_HEAD, HEAD_OF_LIST);
    make_list_head(heads_.at<volatile Qh>(PERIODIC_ANCHOR), TERMINATE, 0);
    std::ranges::fill(frame_list_.array<uint32_t>(FRAME_LIST_ENTRIES), periodic_anchor | TO_QUEUE_HEAD);

    if (capabilities_.read(HCCPARAMS) & WIDE_ADDRESSES)
        ops_.write(CTRLDSSEGMENT, 0);
    ops_.write(USBINTR, 0);
    ops_.write(PERIODICLISTBASE, frame_list_.phys());
    ops_.write(ASYNCLISTADDR, async_head);
    ops_.write(USBCMD, THRESHOLD_ONE_FRAME | ASYNC_ENABLE | PERIODIC_ENABLE | RUN);
    ops_.write(CONFIGFLAG, OWN_ALL_PORTS);
    delay_ms(ROUTING_SETTLE_MS);

    if (capabilities_.read(HCSPARAMS) & PORT_POWER_CONTROL) {
        for (uint8_t port = 1; port <= max_ports; ++port)
            change_port(port, PORT_POWER);
        delay_ms(POWER_SETTLE_MS);
    }
}

std::string Controller::describe() const {
    return base::format("{} ports{}", max_ports, (capabilities_.read(HCCPARAMS) & WIDE_ADDRESSES) ? ", 64-bit" : "");
}

bool Controller::port_connected(uint8_t port) {
    return (ops_.read(portsc(port)) & (CONNECTED | COMPANION_OWNS)) == CONNECTED;
}

bool Controller::connection_changed(uint8_t port) {
    return ops_.read(portsc(port)) & CONNECT_CHANGED;
}

bool Controller::clear_port_changes(uint8_t port) {
    const uint32_t status = ops_.read(portsc(port));
    ops_.write(portsc(port), status);
    return status & CONNECT_CHANGED;
}

void Controller::change_port(uint8_t port, uint32_t set, uint32_t clear) {
    ops_.write(portsc(port), (ops_.read(portsc(port)) & ~(PORT_CHANGES | clear)) | set);
}

void Controller::hand_to_companion(uint8_t port, std::string_view what) {
    log::serial("ehci: port {} {}: handed to companion controller\n", port, what);
    change_port(port, COMPANION_OWNS);
}

std::optional<Speed> Controller::reset_root_port(uint8_t port) {
    if ((ops_.read(portsc(port)) & LINE_STATUS) == K_STATE) {
        hand_to_companion(port, "low-speed device");
        return std::nullopt;
    }

    change_port(port, PORT_RESET, ENABLED);
    host::pause_ms(PORT_RESET_MS);
    change_port(port, 0, PORT_RESET);
    if (!wait_until(PORT_RESET_END_TIMEOUT_MS, [&] { return !(ops_.read(portsc(port)) & PORT_RESET); }))
        return std::nullopt;
    host::pause_ms(RESET_RECOVERY_MS);

    // A device that came or went meanwhile is not the one that was reset. Its change is left for the next look.
    if (ops_.read(portsc(port)) & CONNECT_CHANGED)
        return std::nullopt;

    // Only a high-speed device comes out of the reset enabled. One that was pulled out meanwhile is nobody's, and
    // handing its port over would hide the next device from this controller.
    clear_port_changes(port);
    const uint32_t status = ops_.read(portsc(port));
    if (status & ENABLED)
        return Speed::High;
    if (status & CONNECTED)
        hand_to_companion(port, "full-speed device");
    return std::nullopt;
}

void Controller::link(volatile Qh& head, uint32_t address, bool periodic) {
    (periodic ? periodic_ : async_).insert(head.link, address | TO_QUEUE_HEAD);
}

void Controller::unlink(volatile Qh& head, bool periodic) {
    (periodic ? periodic_ : async_).remove(head.link);
    if (periodic)
        return delay_ms(TWO_FRAMES_MS);

    const auto ringing = doorbell_.lock();
    ops_.write(USBSTS, ASYNC_ADVANCED);
    ops_.set(USBCMD, ASYNC_ADVANCE_DOORBELL);
    std::ignore = wait_until(DOORBELL_TIMEOUT_MS, [&] { return ops_.read(USBSTS) & ASYNC_ADVANCED; });
    ops_.write(USBSTS, ASYNC_ADVANCED);
}

} // namespace drivers::usb::ehci
