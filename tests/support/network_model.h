// A network stack on a card that is two queues, with a clock that moves only when told to and a DHCP server's answers.
#pragma once

#include <deque>

#include "net/stack.h"

namespace support {

constexpr net::wire::Mac OUR_MAC{{0x52, 0x54, 0, 0, 0, 15}};
constexpr net::wire::Mac ROUTER_MAC{{0x52, 0x54, 0, 0, 0, 1}};
constexpr net::wire::Ipv4 OUR_ADDRESS{{10, 0, 0, 15}};
constexpr net::wire::Ipv4 ROUTER{{10, 0, 0, 1}};

constexpr uint32_t NOT_RANDOM = 1000;

inline uint32_t not_random() {
    return NOT_RANDOM;
}

// From `ROUTER` to `OUR_MAC`, about `OUR_ADDRESS`, in the exchange that `not_random` names.
net::wire::Packet dhcp_reply(net::dhcp::Type type, const std::vector<uint8_t>& more_options = {});

struct ModelCard : drivers::nic::Nic {
    net::wire::Mac mac() const override { return OUR_MAC; }
    std::string_view model() const override { return name; }
    bool send(base::Bytes frame) override;

    // Cuts a frame into segments as a card does that has been told to, unless `cut_limit` is 0.
    size_t segmentation_limit() const override { return cut_limit; }
    bool send_segments(base::Bytes frame, uint16_t mss) override;
    std::optional<drivers::nic::Frame> receive() override;
    drivers::nic::Link link() override { return {1000, up, true}; }
    drivers::nic::Cause take_cause() override { return {true, true}; }

    std::string_view name = "model";
    bool up = true;
    std::deque<drivers::nic::Frame> arriving;
    std::vector<drivers::nic::Frame> sent;
    size_t cut_limit = 0;
    size_t frames_cut = 0;
};

struct NetworkModel {
    // The stack has leased `OUR_ADDRESS` in a /24 and does not know any neighbour yet. `random` must give `NOT_RANDOM`
    // until then, for the lease. Options of the lease's answer in `lease_options` take the place of the gateway's.
    explicit NetworkModel(bool with_gateway = true, net::Random random = not_random,
                          std::vector<uint8_t> lease_options = {});

    void wait(uint64_t milliseconds);
    void receive(net::wire::Packet frame);
    void receive_ip(net::wire::Ipv4 source, net::wire::Ipv4 destination, net::wire::Protocol protocol,
                    base::Bytes payload);
    void receive_arp(net::wire::ArpOperation operation, net::wire::Ipv4 sender, net::wire::Ipv4 target);

    ModelCard& card = *new ModelCard;
    net::Stack stack;
};

} // namespace support
