// An xHCI controller: its root ports, its commands and its events. The interrupt only wakes; events are read by
// "usbd" or by whichever thread is waiting for one of its own. One spin lock guards both rings, and comes before the
// locks of the slots.
#pragma once

#include <deque>

#include "drivers/usb/host.h"
#include "drivers/usb/xhci/ring.h"

namespace drivers::usb::xhci {

// Data of a pipe on their way to its callback.
struct Delivery {
    std::shared_ptr<const host::Callback> callback;
    std::vector<uint8_t> data;
};

class Controller final : public host::Controller {
public:
    // Takes the controller from the firmware, resets it and starts it.
    static base::Result<std::unique_ptr<Controller>> create(Window registers, uint8_t irq_line);

    std::string describe() const override;
    bool port_connected(uint8_t port) override;
    bool connection_changed(uint8_t port) override;
    std::vector<uint8_t> take_port_changes() override;
    bool clear_port_changes(uint8_t port) override;
    std::optional<Speed> reset_port(uint8_t port) override;
    base::Result<host::SlotHandle> address_device(Route route, Speed speed) override;
    void poll() override;
    void acknowledge_interrupt() override;

    // For its slots.

    // Nothing when the command is not completed in time.
    std::optional<Done> command(Trb trb);

    // Reads events until `done` holds or the time is up.
    bool wait_done(uint64_t timeout_ms, base::FunctionRef<bool()> done);

    void ring_doorbell(uint8_t slot, uint8_t dci) const { doorbells_.write(DOORBELL.at(slot), dci); }

    // Gives a slot id back, after which the controller no longer touches that slot's memory.
    void free_slot_id(uint8_t slot);

private:
    struct State {
        Ring command_ring;
        EventRing event_ring;
        std::vector<uint8_t> port_changes;
        std::deque<Delivery> deliveries;
        bool delivering; // by one thread at a time, so that reports stay in order
    };

    Controller(Window registers, uint8_t irq_line, State state);

    base::Result<> reset();
    base::Result<> supply_memory();
    base::Result<> run();
    void set_device_context(uint8_t slot, uint64_t address);

    bool process_events(State& state);
    void deliver();

    const Window capabilities_;
    const Window op_;
    const Window runtime_;
    const Window doorbells_;
    const uint8_t max_slots_;
    const size_t context_size_;
    const uint8_t irq_line_;

    Dma dcbaa_; // the address of each slot's device context
    std::vector<Dma> scratchpad_;
    sync::SpinLock<State> state_;
};

} // namespace drivers::usb::xhci
