// The contexts in which the driver describes a device to the controller, and the controller keeps the device's state.
#pragma once

#include "drivers/dma.h"
#include "drivers/usb/descriptors.h"

namespace drivers::usb::xhci {

// The device context index (DCI) of endpoint 0. The slot context is number 0.
constexpr uint8_t CONTROL_DCI = 1;

// A speed as port registers and slot contexts name it.
std::optional<Speed> speed_of(uint32_t id);

struct HubInfo {
    uint8_t ports;
    uint8_t tt_think_time;
};

// The `prepare` functions fill the input context for one command, and return its address.
class Contexts {
public:
    // `size` is that of one context: 32 or 64 bytes.
    static std::optional<Contexts> create(size_t size);

    uint64_t device_context() const { return output_.phys(); }
    bool is_halted(uint8_t dci) const;

    struct NewEndpoint {
        EndpointInfo info;
        uint64_t ring_position;
    };

    uint64_t prepare_address(Route route, Speed speed, uint64_t control_ring_position);
    uint64_t prepare_ep0_max_packet(uint16_t max_packet);
    uint64_t prepare_add(std::span<const NewEndpoint> endpoints, Speed speed);

    // Drops the endpoint and adds it again, which is the only way to reset the toggle of one that is not halted.
    uint64_t prepare_restart(const NewEndpoint& endpoint, Speed speed);

    // Told to the controller with the next endpoints.
    std::optional<HubInfo> hub;

private:
    using Words = std::span<volatile uint32_t>;

    Contexts(Dma input, Dma output, size_t size) : input_(std::move(input)), output_(std::move(output)), size_(size) {}

    Words input_control() const;
    Words input(uint8_t dci) const;
    Words output(uint8_t dci) const;

    // Starts from an empty input context with those contexts marked as added.
    void begin(uint32_t add_flags);

    Dma input_;
    Dma output_;
    size_t size_;
};

} // namespace drivers::usb::xhci
