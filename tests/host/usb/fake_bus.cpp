#include "tests/host/usb/fake_bus.h"

#include "drivers/usb/hub.h"
#include "tests/support/dma.h"

namespace fake {
namespace {

class Slot final : public host::Slot {
public:
    Slot(host::Controller& controller, Device& device, uint8_t number, Route route, bool streams)
        : host::Slot(controller, number, route, device.speed, *drivers::Dma::alloc(CONTROL_PAGES)), device_(device),
          streams_(streams) {}

    bool start_interrupt_pipe(uint8_t, size_t, host::Callback callback) override {
        device_.pipe = std::move(callback);
        return true;
    }

    bool start_iso_out(uint8_t, size_t count, size_t length, host::Filler) override {
        device_.stream = {count, length};
        return streams_;
    }

    bool set_ep0_max_packet(uint16_t max_packet) override {
        device_.ep0_changed_to = max_packet;
        return true;
    }

    bool reset_endpoint(uint8_t) override { return true; }

private:
    static base::MutableBytes bytes_of(host::Buffer buffer) { return support::dma_bytes(buffer.phys, buffer.length); }

    Transfer run_control(const ControlTransfer& transfer) override {
        const uint64_t packet = transfer.packet;
        const Request request{uint8_t(packet), uint8_t(packet >> 8), uint16_t(packet >> 16), uint16_t(packet >> 32)};
        device_.requests.push_back(request);
        return request.request == device_.refused_request ? STALL : device_.control(request, bytes_of(transfer.data));
    }

    Transfer run_bulk(uint8_t endpoint, host::Buffer buffer, uint64_t) override {
        model::KERNEL.now_ms += device_.bulk_answer_ms;
        return device_.bulk(endpoint, bytes_of(buffer));
    }

    bool add_endpoints(std::span<const EndpointInfo>) override { return true; }
    void release() override {}

    Device& device_;
    bool streams_;
};

} // namespace

ByteList join(std::initializer_list<ByteList> parts) {
    ByteList joined;
    for (const ByteList& part : parts)
        joined.append_range(part);
    return joined;
}

ByteList interface(uint8_t class_, uint8_t subclass, uint8_t protocol, uint8_t number, uint8_t alternate) {
    return {9, INTERFACE_DESCRIPTOR, number, alternate, 1, class_, subclass, protocol, 0};
}

ByteList endpoint(uint8_t address, TransferType type, uint16_t max_packet, uint8_t interval) {
    return {7, ENDPOINT_DESCRIPTOR, address, uint8_t(type), uint8_t(max_packet), uint8_t(max_packet >> 8), interval};
}

ByteList boot_keyboard() {
    return join({interface(CLASS_HID, 1, 1), endpoint(0x81, TransferType::Interrupt, 8)});
}

Transfer answer(base::MutableBytes data, base::Bytes reply) {
    reply = reply.first(std::min(reply.size(), data.size()));
    base::copy(data, reply);
    return reply.size();
}

Transfer Device::control(const Request& request, base::MutableBytes data) {
    if (request.request != GET_DESCRIPTOR)
        return data.size();

    const uint8_t type = request.value >> 8;
    const uint8_t index = request.value;
    base::Writer reply;
    if (type == DEVICE_DESCRIPTOR) {
        reply.u8(18).u8(type).zeros(5).u8(ep0_max_packet).le<uint16_t>(0x1234).le<uint16_t>(0xABCD).zeros(2);
        reply.u8(1).u8(2).u8(0).u8(configurations.size());
    } else if (type == CONFIGURATION_DESCRIPTOR && index < configurations.size()) {
        reply.u8(9).u8(type).le<uint16_t>(9 + configurations[index].size()).u8(1).u8(index + 1).zeros(3);
        reply.put(configurations[index]);
    } else if (type == STRING_DESCRIPTOR && strings.contains(index)) {
        reply.u8(2 + 2 * strings[index].size()).u8(type);
        for (const char16_t unit : strings[index])
            reply.le<uint16_t>(unit);
    } else if (type == REPORT_DESCRIPTOR) {
        reply.put(report_descriptor);
    } else {
        return STALL;
    }
    return answer(data, reply.bytes());
}

Transfer Device::bulk(uint8_t, base::MutableBytes data) {
    return sent_lengths.emplace_back(data.size());
}

bool Device::was_asked(uint8_t request, uint16_t value, uint16_t index) const {
    return std::ranges::any_of(requests, [&](const Request& seen) {
        return seen.request == request && seen.value == value && seen.index == index;
    });
}

Hub::Hub(Speed speed) : Device(join({interface(CLASS_HUB, 0, 0), endpoint(0x81, TransferType::Interrupt, 2)}), speed) {
    strings[2] = u"hub";
}

Transfer Hub::control(const Request& request, base::MutableBytes data) {
    constexpr uint16_t PORT_ENABLE = 1, PORT_RESET = 4, C_PORT_CONNECTION = 16;
    if (request.request == GET_DESCRIPTOR && request.value == (speed >= Speed::Super ? 0x2A00 : 0x2900))
        return answer(data, ByteList{9, 0x29, port_count, 0, 0, 5, 0, 0, 0});
    if ((request.type & TO_PORT) != TO_PORT)
        return Device::control(request, data);

    Port& port = ports[request.index];
    if (request.request == SET_FEATURE && request.value == PORT_RESET)
        port.enabled = true;
    if (request.request == CLEAR_FEATURE) {
        port.enabled &= request.value != PORT_ENABLE;
        port.changed &= request.value != C_PORT_CONNECTION;
    }

    uint32_t status = port.changed << 16;
    if (port.device)
        status |=
            1 | port.enabled << 1 | (port.device->speed == Speed::Low) << 9 | (port.device->speed == Speed::High) << 10;
    return answer(data, base::Writer{}.le<uint32_t>(status).bytes());
}

std::vector<uint8_t> Controller::take_port_changes() {
    std::vector<uint8_t> changed;
    for (const auto& [number, port] : ports) {
        if (port.changed)
            changed.push_back(number);
    }
    return changed;
}

base::Result<host::SlotHandle> Controller::address_device(Route route, Speed speed) {
    Device* device = ports[route.root_port].device;
    for (unsigned tier = 0; tier < route.depth; ++tier)
        device = static_cast<Hub*>(device)->ports[route.route_string >> 4 * tier & 0xF].device;
    EXPECT_EQ(speed, device->speed);
    device->route = route;

    uint8_t number = 1;
    while (slot(number))
        ++number;
    enter(std::make_shared<Slot>(*this, *device, number, route, kind == host::Kind::Xhci));
    return slot(number);
}

Bus::~Bus() {
    for (const auto& [number, port] : controller.ports)
        detach_route(controller, {.root_port = number});
    EXPECT_EQ(controller.slots_in_use(), 0u);
    model::reset();
}

std::string Bus::plug(Device* device, uint8_t port) {
    controller.ports[port].plug(device);
    handle_port_changes(controller);
    return support::take_log();
}

std::string Bus::poll_hubs() {
    model::KERNEL.now_ms += 250;
    hub::poll();
    return support::take_log();
}

} // namespace fake
