// A device on an xHCI controller, and its transfers. A spin lock guards the endpoints. A mutex guards the contexts and
// is held for every command, so that none can be issued once the slot id has been given back.
#pragma once

#include <variant>

#include "drivers/usb/xhci/context.h"
#include "drivers/usb/xhci/controller.h"

namespace drivers::usb::xhci {

class Slot final : public host::Slot {
public:
    static std::optional<std::shared_ptr<Slot>> create(Controller& controller, uint8_t id, Route route, Speed speed,
                                                       size_t context_size);

    uint64_t device_context() { return contexts_.lock()->device_context(); }

    // Has the controller send the device its address.
    std::optional<Done> address();

    // Runs under the controller's lock.
    void on_transfer_event(const Trb& event, std::deque<Delivery>& deliveries);

    bool start_interrupt_pipe(uint8_t endpoint, size_t length, host::Callback callback) override;
    bool reset_endpoint(uint8_t endpoint) override;
    bool set_ep0_max_packet(uint16_t max_packet) override;
    void mark_hub(uint8_t ports, uint8_t tt_think_time) override;
    bool start_iso_out(uint8_t endpoint, size_t count, size_t packet_length, host::Filler filler) override;

private:
    // Always has one transfer queued, unless the endpoint has stalled.
    struct Pipe {
        std::shared_ptr<const host::Callback> callback;
        Dma buffer;
        size_t length;
        uint64_t pending_trb;

        void queue(Ring& ring);
    };

    // Refills each packet as soon as it has been sent.
    struct IsoStream {
        struct Packet {
            Dma buffer;
            uint64_t trb;
        };

        host::Filler filler;
        size_t packet_length;
        std::vector<Packet> packets;

        void queue(Ring& ring, Packet& packet) const;
    };

    struct Endpoint {
        EndpointInfo info;
        Ring ring;
        std::variant<std::monostate, Pipe, IsoStream> use;
    };

    Slot(Controller& controller, uint8_t id, Route route, Speed speed, Dma control_buffer, Contexts contexts)
        : host::Slot(controller, id, route, speed, std::move(control_buffer)), controller_(controller),
          contexts_(std::move(contexts)) {}

    Transfer run_control(const ControlTransfer& transfer) override;
    Transfer run_bulk(uint8_t endpoint, host::Buffer buffer, uint64_t timeout_ms) override;
    bool add_endpoints(std::span<const EndpointInfo> endpoints) override;
    void release() override;

    // Runs `action` under the lock, and says whether the endpoint exists.
    bool with_endpoint(uint8_t dci, base::FunctionRef<void(Endpoint&)> action);

    // Gives an endpoint a ring, and returns the ring's position.
    std::optional<uint64_t> add_ring(uint8_t dci, const EndpointInfo& info);
    std::optional<Contexts::NewEndpoint> current_state(uint8_t dci);

    // Queues the TRBs and waits for the last to complete or any to fail. Returns the bytes that were not moved.
    Transfer run(uint8_t dci, std::span<const Trb> trbs, uint64_t timeout_ms);

    // Stops an endpoint, halted or not, and has it skip whatever is still on its ring.
    void abort_transfers(const Contexts& contexts, uint8_t dci);
    bool command(TrbType type, uint8_t dci, uint64_t parameter = 0);

    Controller& controller_;
    sched::mutex::Mutex<Contexts> contexts_;
    sync::SpinLock<std::map<uint8_t, Endpoint>> endpoints_; // by DCI
};

} // namespace drivers::usb::xhci
