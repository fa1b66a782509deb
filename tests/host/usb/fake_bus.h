// A controller without hardware, and devices for it that say whatever a test wants them to.
#pragma once

#include <gtest/gtest.h>

#include "drivers/usb/enumeration.h"
#include "tests/host/usb/kernel_model.h"
#include "tests/support/log.h"

namespace fake {

using namespace drivers::usb;
using model::ByteList;

constexpr std::unexpected STALL{TransferError::Stalled};

ByteList join(std::initializer_list<ByteList> parts);
ByteList interface(uint8_t class_, uint8_t subclass, uint8_t protocol, uint8_t number = 0, uint8_t alternate = 0);
ByteList endpoint(uint8_t address, TransferType type, uint16_t max_packet, uint8_t interval = 1);
ByteList boot_keyboard();

// Sends as much of the reply as was asked for.
Transfer answer(base::MutableBytes data, base::Bytes reply);

struct Device {
    // Its vendor is 1234 and its product abcd.
    explicit Device(ByteList interfaces, Speed speed = Speed::Full) : configurations{interfaces}, speed(speed) {}
    virtual ~Device() = default;

    virtual Transfer control(const Request& request, base::MutableBytes data);
    virtual Transfer bulk(uint8_t endpoint, base::MutableBytes data);

    bool was_asked(uint8_t request, uint16_t value, uint16_t index) const;

    std::vector<ByteList> configurations; // without their headers; their values count from 1
    Speed speed;
    uint8_t ep0_max_packet = 8;
    std::map<uint8_t, std::u16string> strings; // 1 is the manufacturer and 2 the product
    ByteList report_descriptor;
    std::optional<uint8_t> refused_request;
    uint64_t bulk_answer_ms = 0; // how long it takes over each bulk transfer

    // What the host has done with it.
    std::vector<Request> requests;
    std::vector<size_t> sent_lengths;
    Route route;
    std::optional<uint16_t> ep0_changed_to;
    host::Callback pipe;
    std::pair<size_t, size_t> stream; // the number of packets and their length
};

struct Port {
    Device* device = nullptr;
    bool changed = false;
    bool enabled = false;

    void plug(Device* other) { *this = {other, true}; }
};

struct Hub : Device {
    explicit Hub(Speed speed);
    Transfer control(const Request& request, base::MutableBytes data) override;

    uint8_t port_count = 4;
    std::map<uint8_t, Port> ports;
};

class Controller final : public host::Controller {
public:
    explicit Controller(host::Kind kind) : host::Controller(kind, 4) {}

    std::string describe() const override { return {}; }
    bool port_connected(uint8_t port) override { return ports[port].device; }
    bool connection_changed(uint8_t port) override { return ports[port].changed; }
    std::vector<uint8_t> take_port_changes() override;
    bool clear_port_changes(uint8_t port) override { return std::exchange(ports[port].changed, false); }
    std::optional<Speed> reset_port(uint8_t port) override { return ports[port].device->speed; }
    base::Result<host::SlotHandle> address_device(Route route, Speed speed) override;
    void poll() override {}

    size_t slots_in_use() { return slots().size(); }

    std::map<uint8_t, Port> ports;
};

class Bus : public testing::Test {
protected:
    explicit Bus(host::Kind kind = host::Kind::Xhci) : controller(kind) { model::reset(); }
    ~Bus() override;

    // Each of these returns what was logged meanwhile.
    std::string plug(Device* device, uint8_t port = 1);
    std::string unplug(uint8_t port = 1) { return plug(nullptr, port); }
    std::string poll_hubs();

    Controller controller;
};

} // namespace fake
