// An OHCI controller, for low-speed and full-speed devices. It has lists of endpoints for control and bulk transfers,
// and the interrupt endpoints are shared out among lists of which each frame visits one.
#pragma once

#include "drivers/usb/ohci/registers.h"
#include "drivers/usb/polled.h"

namespace drivers::usb::ohci {

enum class List : uint8_t { Control, Bulk, Interrupt };

class Controller final : public polled::Controller {
public:
    // Takes the controller from the firmware, resets it and starts it.
    static base::Result<std::unique_ptr<Controller>> create(Window registers);

    std::string describe() const override;
    bool port_connected(uint8_t port) override;
    bool clear_port_changes(uint8_t port) override;
    std::optional<Speed> reset_root_port(uint8_t port) override;
    std::unique_ptr<polled::Queue> open_queue(const polled::Target& target) override;

    // For its queues.

    void link(List list, volatile Ed& ed, uint32_t address);

    // Sleeps until the controller has moved past the descriptor.
    void unlink(List list, volatile Ed& ed, uint32_t address);

    // Has the controller pass over the descriptor, and sleeps until it is safe to change.
    void skip(List list, volatile Ed& ed);

    // Tells the controller that a list has work.
    void announce(List list);

private:
    struct Memory {
        Hcca hcca;
        Ed heads[2]; // of the control and the bulk list; always skipped, as are the branches'
        Ed branches[polled::PERIODIC_BRANCHES];
    };

    Controller(Window registers, Dma dma);

    bool connection_changed(uint8_t port) override;
    void run(uint32_t frame_interval);
    void power_ports();
    void let_frames_pass();

    volatile Ed& head_of(List list) const { return dma_.at<volatile Memory>().heads[std::to_underlying(list)]; }
    uint32_t head_address(List list) const;
    static std::array<polled::Schedule::Link*, polled::PERIODIC_BRANCHES> branch_heads(volatile Memory& memory);

    const Window regs_;
    const Dma dma_;
    std::array<polled::Schedule, 2> lists_; // control and bulk
    polled::Periodic periodic_;
};

} // namespace drivers::usb::ohci
