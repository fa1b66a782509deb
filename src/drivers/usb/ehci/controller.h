// An EHCI controller. Its root ports serve high-speed devices and hand the others to a companion controller. Control
// and bulk queues form the asynchronous ring; interrupt queues hang behind an anchor that every frame visits.
#pragma once

#include "drivers/usb/ehci/registers.h"
#include "drivers/usb/polled.h"

namespace drivers::usb::ehci {

class Controller final : public polled::Controller {
public:
    // Takes the controller from the firmware, resets it and starts it.
    static base::Result<std::unique_ptr<Controller>> create(Window registers, Window pci_configuration);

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
    Controller(Window registers, Dma frame_list, Dma heads);

    bool connection_changed(uint8_t port) override;
    void run();
    void change_port(uint8_t port, uint32_t set, uint32_t clear = 0);
    void hand_to_companion(uint8_t port, std::string_view what);

    const Window capabilities_;
    const Window ops_;
    const Dma frame_list_;
    const Dma heads_; // of the two schedules
    polled::Schedule async_;
    polled::Schedule periodic_;
    sched::mutex::Mutex<> doorbell_; // one ring at a time
};

} // namespace drivers::usb::ehci
