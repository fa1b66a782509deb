#include "drivers/usb/ohci/controller.h"

#include "drivers/wait.h"
#include "log/log.h"

namespace drivers::usb::ohci {
namespace {

constexpr uint32_t MAX_PORTS = 15;

constexpr uint64_t HANDOVER_TIMEOUT_MS = 500;
constexpr uint64_t BUS_RESET_MS = 50;
constexpr uint64_t RESET_TIMEOUT_MS = 30;
constexpr uint32_t POWER_SETTLE_MS = 20;
constexpr uint64_t PORT_RESET_TIMEOUT_MS = 100;
constexpr uint64_t RESET_RECOVERY_MS = 10;
constexpr uint64_t FRAMES_TIMEOUT_MS = 1000;

// In bit times.
constexpr uint32_t NOMINAL_FRAME_INTERVAL = 11999;
constexpr uint32_t TRANSACTION_OVERHEAD = 210;

void take_from_firmware(Window regs) {
    if (!(regs.read(CONTROL) & FIRMWARE_OWNED))
        return;

    // Firmware that does not answer is overruled by the reset.
    regs.write(COMMAND_STATUS, REQUEST_OWNERSHIP);
    std::ignore = wait_until(HANDOVER_TIMEOUT_MS, [&] { return !(regs.read(CONTROL) & FIRMWARE_OWNED); });
}

base::Result<> reset(Window regs) {
    regs.write(CONTROL, STATE_RESET);
    delay_ms(BUS_RESET_MS);
    regs.write(COMMAND_STATUS, RESET);
    if (!wait_until(RESET_TIMEOUT_MS, [&] { return !(regs.read(COMMAND_STATUS) & RESET); }))
        return std::unexpected("controller reset timed out");
    return {};
}

} // namespace

Controller::Controller(Window registers, Dma dma)
    : polled::Controller(host::Kind::Ohci, std::min(base::bits(registers.read(RH_DESCRIPTOR_A), 0, 8), MAX_PORTS)),
      regs_(registers), dma_(std::move(dma)),
      lists_{polled::Schedule{head_of(List::Control).next}, polled::Schedule{head_of(List::Bulk).next}},
      periodic_(branch_heads(dma_.at<volatile Memory>())) {}

std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> Controller::branch_heads(volatile Memory& memory) {
    std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> heads;
    for (size_t branch = 0; branch < heads.size(); ++branch)
        heads[branch] = &memory.branches[branch].next;
    return heads;
}

base::Result<std::unique_ptr<Controller>> Controller::create(Window registers) {
    take_from_firmware(registers);
    registers.write(INTERRUPT_DISABLE, ALL_INTERRUPTS);

    // The firmware may have tuned the length of a frame, and the reset forgets it.
    const uint32_t tuned = base::bits(registers.read(FM_INTERVAL), 0, 14);
    Dma dma = TRY_OR(Dma::alloc_bytes(sizeof(Memory)), "out of memory");
    TRY(reset(registers));

    std::unique_ptr<Controller> controller{new Controller{registers, std::move(dma)}};
    controller->run(tuned > TRANSACTION_OVERHEAD ? tuned : NOMINAL_FRAME_INTERVAL);
    controller->power_ports();
    return controller;
}

uint32_t Controller::head_address(List list) const {
    return dma_.phys() + offsetof(Memory, heads) + std::to_underlying(list) * sizeof(Ed);
}

void Controller::run(uint32_t frame_interval) {
    Memory& memory = dma_.at<Memory>();
    std::ranges::fill(memory.heads, Ed{.control = SKIP});
    std::ranges::fill(memory.branches, Ed{.control = SKIP});
    for (size_t entry = 0; entry < std::size(memory.hcca.interrupt_table); ++entry) {
        const size_t branch = entry % polled::PERIODIC_BRANCHES;
        memory.hcca.interrupt_table[entry] = dma_.phys() + offsetof(Memory, branches) + branch * sizeof(Ed);
    }

    regs_.write(HCCA, dma_.phys());
    regs_.write(CONTROL_HEAD_ED, head_address(List::Control));
    regs_.write(BULK_HEAD_ED, head_address(List::Bulk));

    // Bit stuffing can add one bit to every six.
    const uint32_t largest_packet = (frame_interval - TRANSACTION_OVERHEAD) * 6 / 7;
    const uint32_t toggle = ~regs_.read(FM_INTERVAL) & INTERVAL_TOGGLE;
    regs_.write(FM_INTERVAL, frame_interval | largest_packet << LARGEST_PACKET_SHIFT | toggle);
    regs_.write(PERIODIC_START, frame_interval * 9 / 10);

    regs_.write(INTERRUPT_STATUS, UINT32_MAX);
    regs_.write(CONTROL, FOUR_CONTROL_PER_BULK | PERIODIC_ENABLE | CONTROL_ENABLE | BULK_ENABLE | STATE_OPERATIONAL);
}

void Controller::power_ports() {
    regs_.write(RH_STATUS, SET_GLOBAL_POWER);
    for (uint8_t port = 1; port <= max_ports; ++port)
        regs_.write(port_status(port), PORT_POWER);
    delay_ms(std::max(2 * (regs_.read(RH_DESCRIPTOR_A) >> 24), POWER_SETTLE_MS));
}

std::string Controller::describe() const {
    return base::format("{} ports", max_ports);
}

bool Controller::port_connected(uint8_t port) {
    return regs_.read(port_status(port)) & CONNECTED;
}

bool Controller::connection_changed(uint8_t port) {
    return regs_.read(port_status(port)) & CONNECT_CHANGED;
}

bool Controller::clear_port_changes(uint8_t port) {
    const uint32_t status = regs_.read(port_status(port));
    regs_.write(port_status(port), status & PORT_CHANGES);
    return status & CONNECT_CHANGED;
}

std::optional<Speed> Controller::reset_root_port(uint8_t port) {
    if (!port_connected(port))
        return std::nullopt;

    regs_.write(port_status(port), PORT_RESET);
    if (!wait_until(PORT_RESET_TIMEOUT_MS, [&] { return regs_.read(port_status(port)) & RESET_CHANGED; }))
        return std::nullopt;
    host::pause_ms(RESET_RECOVERY_MS);
    clear_port_changes(port);

    const uint32_t status = regs_.read(port_status(port));
    if (!(status & ENABLED)) {
        log::serial("ohci: port {} could not be enabled\n", port);
        return std::nullopt;
    }
    return (status & LOW_SPEED_DEVICE) ? Speed::Low : Speed::Full;
}

// Waits until one whole frame has gone by.
void Controller::let_frames_pass() {
    const uint16_t start = regs_.read(FM_NUMBER);
    std::ignore = wait_until(FRAMES_TIMEOUT_MS, [&] { return uint16_t(regs_.read(FM_NUMBER) - start) >= 2; });
}

void Controller::announce(List list) {
    if (list != List::Interrupt)
        regs_.write(COMMAND_STATUS, list == List::Control ? CONTROL_LIST_FILLED : BULK_LIST_FILLED);
}

void Controller::link(List list, volatile Ed& ed, uint32_t address) {
    if (list == List::Interrupt)
        periodic_.insert(ed.next, address);
    else
        lists_[std::to_underlying(list)].insert(ed.next, address);
}

void Controller::skip(List list, volatile Ed& ed) {
    ed.control |= SKIP;
    announce(list);
    let_frames_pass();
}

void Controller::unlink(List list, volatile Ed& ed, uint32_t address) {
    skip(list, ed);
    if (list == List::Interrupt)
        periodic_.remove(ed.next);
    else
        lists_[std::to_underlying(list)].remove(ed.next);

    // The controller remembers from one frame to the next where it was in these two lists.
    for (const auto current : {CONTROL_CURRENT_ED, BULK_CURRENT_ED}) {
        if (regs_.read(current) == address)
            regs_.write(current, 0);
    }
    let_frames_pass();
}

} // namespace drivers::usb::ohci
