#include "drivers/usb/uhci/controller.h"

#include "drivers/wait.h"
#include "log/log.h"

namespace drivers::usb::uhci {
namespace {

constexpr uint8_t MAX_PORTS = 8;

constexpr uint64_t GLOBAL_RESET_MS = 20;
constexpr uint64_t GLOBAL_RESET_RECOVERY_MS = 5;
constexpr uint64_t RESET_TIMEOUT_MS = 100;
constexpr uint64_t PORT_RESET_MS = 50;
constexpr uint64_t PORT_RESET_END_MS = 1;
constexpr int ENABLE_TRIES = 10;
constexpr uint64_t ENABLE_STEP_MS = 10;
constexpr uint64_t RESET_RECOVERY_MS = 10;
constexpr uint64_t FRAMES_TIMEOUT_MS = 1000;

base::Result<> reset(Window regs) {
    regs.write(USBCMD, 0);
    regs.write(USBCMD, GLOBAL_RESET);
    delay_ms(GLOBAL_RESET_MS);
    regs.write(USBCMD, 0);
    delay_ms(GLOBAL_RESET_RECOVERY_MS);

    regs.write(USBCMD, RESET);
    if (!wait_until(RESET_TIMEOUT_MS, [&] { return !(regs.read(USBCMD) & RESET); }))
        return std::unexpected("controller reset timed out");
    return {};
}

// No register tells: the ports end where something else, or nothing, is read.
uint8_t count_ports(Window regs) {
    uint8_t count = 0;
    for (; count < MAX_PORTS; ++count) {
        const uint16_t status = regs.read(portsc(count + 1));
        if (status == UINT16_MAX || !(status & ALWAYS_ONE))
            break;
    }
    return count;
}

} // namespace

Controller::Controller(Window registers, uint16_t io_base, Dma frame_list, Dma skeleton)
    : polled::Controller(host::Kind::Uhci, count_ports(registers)), regs_(registers), io_base_(io_base),
      frame_list_(std::move(frame_list)), skeleton_(std::move(skeleton)),
      periodic_(branch_heads(skeleton_.at<volatile Skeleton>())),
      async_(skeleton_.at<volatile Skeleton>().async_qh.link) {}

base::Result<std::unique_ptr<Controller>> Controller::create(Window registers, Window pci_configuration,
                                                             uint16_t io_base) {
    pci_configuration.write(LEGSUP, (pci_configuration.read(LEGSUP) & ~LEGSUP_MASK) | LEGSUP_ALL_OFF);
    TRY(reset(registers));

    Dma frame_list = TRY_OR(Dma::alloc(1), "out of memory");
    Dma skeleton = TRY_OR(Dma::alloc(1), "out of memory");
    std::unique_ptr<Controller> controller{
        new Controller{registers, io_base, std::move(frame_list), std::move(skeleton)}};
    controller->run();
    return controller;
}

std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> Controller::branch_heads(volatile Skeleton& skeleton) {
    std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> heads;
    for (size_t branch = 0; branch < heads.size(); ++branch)
        heads[branch] = &skeleton.interrupt_qhs[branch].link;
    return heads;
}

void Controller::run() {
    const uint32_t async_qh = skeleton_.phys() + offsetof(Skeleton, async_qh);
    Skeleton& skeleton = skeleton_.at<Skeleton>();
    std::ranges::fill(skeleton.interrupt_qhs, Qh{async_qh | TO_QUEUE_HEAD, TERMINATE});
    skeleton.async_qh = {TERMINATE, TERMINATE};

    const auto frames = frame_list_.array<uint32_t>(FRAME_LIST_ENTRIES);
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        const size_t branch = frame % polled::PERIODIC_BRANCHES;
        frames[frame] = (skeleton_.phys() + offsetof(Skeleton, interrupt_qhs) + branch * sizeof(Qh)) | TO_QUEUE_HEAD;
    }

    regs_.write(USBINTR, 0);
    regs_.write(FRNUM, 0);
    regs_.write(FRBASEADD, frame_list_.phys());
    regs_.write(USBSTS, UINT16_MAX);
    regs_.write(USBCMD, RUN | CONFIGURED | PACKETS_OF_64);
}

std::string Controller::describe() const {
    return base::format("io {:#x}, {} ports", io_base_, max_ports);
}

bool Controller::port_connected(uint8_t port) {
    return regs_.read(portsc(port)) & CONNECTED;
}

bool Controller::connection_changed(uint8_t port) {
    return regs_.read(portsc(port)) & CONNECT_CHANGED;
}

bool Controller::clear_port_changes(uint8_t port) {
    const uint16_t status = regs_.read(portsc(port));
    regs_.write(portsc(port), status);
    return status & CONNECT_CHANGED;
}

void Controller::change_port(uint8_t port, uint16_t set, uint16_t clear) {
    regs_.write(portsc(port), (regs_.read(portsc(port)) & ~(PORT_CHANGES | clear)) | set);
}

std::optional<Speed> Controller::reset_root_port(uint8_t port) {
    const auto status = [&] { return regs_.read(portsc(port)); };
    if (!port_connected(port))
        return std::nullopt;

    change_port(port, PORT_RESET);
    host::pause_ms(PORT_RESET_MS);
    change_port(port, 0, PORT_RESET);
    delay_ms(PORT_RESET_END_MS);

    for (int tried = 0; tried < ENABLE_TRIES && (status() & (CONNECTED | ENABLED)) == CONNECTED; ++tried) {
        change_port(port, ENABLED);
        host::pause_ms(ENABLE_STEP_MS);
    }
    clear_port_changes(port); // the reset itself counts as one

    const uint16_t result = status();
    if (!(result & CONNECTED))
        return std::nullopt;
    if (!(result & ENABLED)) {
        log::serial("uhci: port {} could not be enabled\n", port);
        return std::nullopt;
    }
    host::pause_ms(RESET_RECOVERY_MS);
    return (result & LOW_SPEED_DEVICE) ? Speed::Low : Speed::Full;
}

void Controller::link(volatile Qh& head, uint32_t address, bool periodic) {
    if (periodic)
        periodic_.insert(head.link, address | TO_QUEUE_HEAD);
    else
        async_.insert(head.link, address | TO_QUEUE_HEAD);
}

void Controller::unlink(volatile Qh& head, bool periodic) {
    // Two would do for a chip. An emulated controller holds on to an unanswered packet for 32 frames more.
    constexpr unsigned FRAMES_TO_FORGET = 36;
    constexpr unsigned FRAME_NUMBER_BITS = 11;

    if (periodic)
        periodic_.remove(head.link);
    else
        async_.remove(head.link);
    const uint16_t start = regs_.read(FRNUM);
    const unsigned frames = (head.element & TERMINATE) ? 2 : FRAMES_TO_FORGET;
    std::ignore = wait_until(FRAMES_TIMEOUT_MS, [&] {
        return base::bits<uint16_t>(regs_.read(FRNUM) - start, 0, FRAME_NUMBER_BITS) >= frames;
    });
}

} // namespace drivers::usb::uhci
