// A UHCI controller, for low-speed and full-speed devices. Every frame visits one share of the interrupt queues, and
// then all of the control and bulk queues.
#pragma once

#include "drivers/usb/polled.h"
#include "drivers/usb/uhci/registers.h"

namespace drivers::usb::uhci {

class Controller final : public polled::Controller {
public:
    // Takes the controller from the firmware, resets it and starts it. `io_base` is only for the log.
    static base::Result<std::unique_ptr<Controller>> create(Window registers, Window pci_configuration,
                                                            uint16_t io_base);

    std::string describe() const override;
    bool port_connected(uint8_t port) override;
    bool clear_port_changes(uint8_t port) override;
    std::optional<Speed> reset_root_port(uint8_t port) override;
    std::unique_ptr<polled::Queue> open_queue(const polled::Target& target) override;

    // For its queues.

    void link(volatile Qh& head, uint32_t address, bool periodic);

    // Sleeps until the controller has moved past the queue head.
    void unlink(volatile Qh& head, bool periodic);

private:
    struct Skeleton {
        Qh interrupt_qhs[polled::PERIODIC_BRANCHES]; // frame n starts at the one n % PERIODIC_BRANCHES; each goes on to
        Qh async_qh;                                 // the control and bulk queues
    };

    Controller(Window registers, uint16_t io_base, Dma frame_list, Dma skeleton);
    static std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> branch_heads(volatile Skeleton& skeleton);

    bool connection_changed(uint8_t port) override;
    void run();
    void change_port(uint8_t port, uint16_t set, uint16_t clear = 0);

    const Window regs_;
    const uint16_t io_base_;
    const Dma frame_list_;
    const Dma skeleton_;
    polled::Periodic periodic_;
    polled::Schedule async_;
};

} // namespace drivers::usb::uhci
