// Bringing an xHCI controller from whatever the firmware left to a running one with powered ports.
#include "base/text.h"
#include "drivers/usb/xhci/controller.h"
#include "drivers/wait.h"
#include "log/log.h"

namespace drivers::usb::xhci {
namespace {

constexpr uint64_t HANDOVER_TIMEOUT_MS = 1000;
constexpr uint64_t RESET_TIMEOUT_MS = 1000;
constexpr uint64_t RUN_STOP_TIMEOUT_MS = 100;
constexpr uint32_t INTERRUPT_MODERATION = 1000; // 250 µs

std::vector<Window> extended_capabilities(Window registers, uint8_t id) {
    constexpr int MOST_VISITED = 64;
    constexpr uint64_t LAST_OFFSET = REGISTERS_LENGTH - PROTOCOL_PORTS.offset - sizeof(uint32_t);

    std::vector<Window> found;
    uint64_t offset = 0;
    uint32_t step = registers.read(HCCPARAMS1) >> 16;
    for (int visited = 0; step != 0 && visited < MOST_VISITED; ++visited) {
        offset += step * sizeof(uint32_t);
        if (offset > LAST_OFFSET)
            break;

        const uint32_t header = registers.from(offset).read(CAPABILITY);
        if (base::bits(header, 0, 8) == id)
            found.push_back(registers.from(offset));
        step = base::bits(header, 8, 8);
    }
    return found;
}

void take_from_firmware(Window legacy) {
    legacy.set(CAPABILITY, OS_OWNED);
    if (!wait_until(HANDOVER_TIMEOUT_MS, [&] { return !(legacy.read(CAPABILITY) & BIOS_OWNED); })) {
        log::serial("xhci: BIOS did not release the controller, taking over\n");
        legacy.write(CAPABILITY, (legacy.read(CAPABILITY) & ~BIOS_OWNED) | OS_OWNED);
    }
    legacy.write(LEGACY_CONTROL, SMI_EVENTS);
}

} // namespace

Controller::Controller(Window registers, uint8_t irq_line, State state)
    : host::Controller(host::Kind::Xhci, registers.read(HCSPARAMS1) >> 24), capabilities_(registers),
      op_(registers.from(base::bits(registers.read(CAPLENGTH), 0, 8))),
      runtime_(registers.from(base::align_down(registers.read(RTSOFF), 32))),
      doorbells_(registers.from(base::align_down(registers.read(DBOFF), 4))),
      max_slots_(base::bits(registers.read(HCSPARAMS1), 0, 8)),
      context_size_(registers.read(HCCPARAMS1) & LARGE_CONTEXTS ? 64 : 32), irq_line_(irq_line),
      state_(std::move(state)) {}

base::Result<std::unique_ptr<Controller>> Controller::create(Window registers, uint8_t irq_line) {
    std::ranges::for_each(extended_capabilities(registers, LEGACY_SUPPORT), take_from_firmware);

    Ring commands = TRY_OR(Ring::create(), "out of memory");
    EventRing events = TRY_OR(EventRing::create(), "out of memory");
    std::unique_ptr<Controller> controller{
        new Controller{registers, irq_line, {std::move(commands), std::move(events)}}};

    TRY(controller->reset());
    TRY(controller->supply_memory());
    TRY(controller->run());
    return controller;
}

base::Result<> Controller::reset() {
    op_.clear(USBCMD, RUN);
    if (!wait_until(RUN_STOP_TIMEOUT_MS, [&] { return op_.read(USBSTS) & HALTED; }))
        return std::unexpected("controller did not halt");

    op_.write(USBCMD, RESET);
    if (!wait_until(RESET_TIMEOUT_MS, [&] { return !(op_.read(USBCMD) & RESET) && !(op_.read(USBSTS) & NOT_READY); }))
        return std::unexpected("controller reset timed out");
    return {};
}

base::Result<> Controller::supply_memory() {
    dcbaa_ = TRY_OR(Dma::alloc(1), "out of memory");

    const uint32_t parameters = capabilities_.read(HCSPARAMS2);
    const size_t count = base::bits(parameters, 21, 5) << 5 | base::bits(parameters, 27, 5);
    if (count == 0)
        return {};

    Dma table = TRY_OR(Dma::alloc_bytes(count * sizeof(uint64_t)), "out of memory");
    for (uint64_t& entry : table.array<uint64_t>(count))
        entry = scratchpad_.emplace_back(TRY_OR(Dma::alloc(1), "out of memory")).phys();

    // No device has slot 0, so its entry leads to the scratchpad.
    set_device_context(0, table.phys());
    scratchpad_.push_back(std::move(table));
    return {};
}

base::Result<> Controller::run() {
    op_.write(CONFIG, max_slots_);
    op_.write(DCBAAP, dcbaa_.phys());
    {
        const auto state = state_.lock();
        op_.write(CRCR, state->command_ring.position());
        runtime_.write(ERSTSZ, 1);
        runtime_.write(ERDP, state->event_ring.position());
        runtime_.write(ERSTBA, state->event_ring.segment_table());
    }
    runtime_.write(IMOD, INTERRUPT_MODERATION);
    runtime_.write(IMAN, INTERRUPT_ENABLE | INTERRUPT_PENDING);

    op_.write(USBCMD, RUN | INTERRUPTER_ENABLE);
    if (!wait_until(RUN_STOP_TIMEOUT_MS, [&] { return !(op_.read(USBSTS) & HALTED); })) {
        op_.write(USBCMD, RESET); // it must not start after all, once its memory has been given back
        return std::unexpected("controller did not start");
    }

    for (unsigned port = 1; port <= max_ports; ++port) {
        if (const uint32_t status = op_.read(portsc(port)); !(status & PORT_POWER))
            op_.write(portsc(port), unchanged(status) | PORT_POWER);
    }
    return {};
}

std::string Controller::describe() const {
    std::vector<std::string> usb3_ports;
    for (const Window protocol : extended_capabilities(capabilities_, SUPPORTED_PROTOCOL)) {
        const uint32_t ports = protocol.read(PROTOCOL_PORTS);
        if (protocol.read(CAPABILITY) >> 24 == 3)
            usb3_ports.push_back(base::format("({}, {})", base::bits(ports, 0, 8), base::bits(ports, 8, 8)));
    }
    return base::format("{} slots, {} ports (USB3 [{}]), irq {}, {}-byte contexts", max_slots_, max_ports,
                        base::join(usb3_ports, ", "), irq_line_, context_size_);
}

} // namespace drivers::usb::xhci
